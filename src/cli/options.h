// The command line of morvane-cli: every option and command, checked for form, as plain values.
// Texts stay in UTF-8 here; the commands convert them to the configuration's code pages.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A command line (or a value on it) that cannot be used: exit code 1. The message names the
// option or value.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TCommand {
    List,
    Set,
    LinkAdd,
    LinkDelete,
    LinkStatus,
    Check,
    AreaAdd,
    AreaDelete,
    AreaImport
};

// A count criterion: the operator code (as TCountMask::Op) and the number.
struct TCountArg {
    int32_t Op = 0;
    int32_t Value = 0;
};

// The selection criteria that were given, as written.
struct TSelectionArgs {
    std::optional<std::string> Name, Aka, Group, Desc;
    std::optional<uint8_t> Type;
    std::optional<TCountArg> Links, ReadOnly, SeenBy, Update, Passive;
    std::optional<std::string> FindLink, FindReadOnly, FindSeenBy, FindUpdate, FindPassive;
    std::optional<bool> PassThru, Hide, Strip, Visible, Rescan, Orphan;
    std::optional<TCountArg> KeepMsgs, KeepDays, SkipMsgs, Access;
};

// A three-way value of set: on, off or none.
enum class TTriState : uint8_t { On, Off, None };

// The values of set that were given.
struct TSetArgs {
    std::optional<std::string> Aka, Group, Desc;
    std::optional<bool> PassThru, Hide, Strip;
    std::optional<int32_t> KeepMsgs, KeepDays, SkipMsgs, Access;
    std::optional<TTriState> Visible, Rescan;
};

enum class TListFormat { Text, Tsv, Json };

// The values of area add, delete and import, as written.
struct TAreaArgs {
    std::vector<std::string> Tags; // add: the one tag; delete: every tag
    std::optional<std::string> Path;
    uint8_t Type = 1; // EchoArea
    std::vector<std::string> Links;
    std::optional<std::string> Flags;
    std::optional<std::string> Group, Desc, File;
    std::string ListFile; // import
    std::optional<std::string> PathTemplate;
    bool UpdateDesc = false;
};

struct TCliOptions {
    // --settings FILE; else the settings file is looked for (FindSettings).
    std::optional<std::string> SettingsFile;
    std::optional<std::string> SquishFile;
    std::optional<std::string> SqaFixFile;
    bool NoSqaFix = false;
    bool Yes = false;
    bool DryRun = false;
    bool Diff = false;

    TCommand Command = TCommand::List;
    TSelectionArgs Selection;

    // list
    TListFormat Format = TListFormat::Text;
    std::optional<std::vector<std::string>> Columns; // tag texts
    std::optional<std::vector<std::string>> Sort;

    // set
    TSetArgs Set;

    // link: the address (add) or mask (delete, status)
    std::string LinkText;
    bool AddPassive = false, AddReadOnly = false, AddUpdate = false, AddSeenBy = false;
    std::optional<bool> StatusPassive, StatusReadOnly, StatusUpdate, StatusSeenBy;

    // area
    TAreaArgs Area;
};

// The outcome of reading the command line: the options, or an exit with text already printed
// (help, version: code 0).
struct TParseResult {
    std::optional<TCliOptions> Options;
    int ExitCode = 0;
};

// Reads the command line. Help and version are printed to standard output; a usage error
// throws TUsageError with its message.
TParseResult ParseCommandLine(int argc, char** argv);

// "Name,Type,Links" as its tag texts; an empty entry is a usage error naming option.
std::vector<std::string> SplitTagList(const std::string& text, const std::string& option);
