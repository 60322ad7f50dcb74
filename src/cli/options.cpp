/*
 * Turns the command line into one TCliOptions record, or into a bare exit code after a request for
 * help or the version. ParseCommandLine declares the commands with CLI11, lets it parse, and then
 * reads from the parsed subcommands which command to run. Options whose value needs checking or
 * converting are collected as text in a TOptionTable; its Store runs after the parse and hands the
 * texts to small converters that fill the record or throw TUsageError. Flags, positional words and
 * --link are written into the record by CLI11 itself. Lambdas and CLI11 hold references into
 * record and table, so both must stay in place until Store has run.
 */
#include "cli/options.h"

#include "platform/numbers.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"

#include <CLI/CLI.hpp>

#include <deque>
#include <functional>
#include <iostream>
#include <sstream>

#ifndef MORVANE_VERSION
// Fallback for a build that defines no version. A definition given by the build has to be a string
// literal too, since the --version text is made by appending it to a std::string.
#define MORVANE_VERSION "0.0"
#endif

namespace {

// Shown below the options in the top-level help. The criteria are listed by hand, so a row added
// to TextCriteria, CountCriteria or FlagCriteria has to be added here as well. The raw string ends
// at the first closing parenthesis directly followed by a double quote, so a quoted phrase in
// parentheses must keep its quote before the parenthesis, as "link --help" does.
constexpr const char* MainFooter = R"(
Commands:
  list    the selected areas, in the order of the sort
  set     sets flags and SqaFix values on every selected area, then saves
  link    adds, deletes or re-marks a link in every selected area, then saves
  area    adds an area, deletes areas or imports an echolist, then saves
  check   reports what would break mail: exit 4 when it finds anything
Run "morvane-cli COMMAND --help" for the options of a command.

Settings: the settings file is read with the same keys and rules as the window; it must
exist. Without --settings it is ./mvsetup.ini when the working folder holds one, else
mvsetup.ini in $XDG_CONFIG_HOME/morvane (by default ~/.config/morvane), where the window's
first start writes it. The scheme files SortOrd.ini and DrawOrd.ini are read from the folder
of the settings file in use. --squish and --sqafix name other configurations for this run
(--sqafix also switches SqaFix on), --no-sqafix switches SqaFix off. Nothing is written to the
settings file.

Selection (list, set, link): every criterion given must hold; none given selects every area.
  --name, --aka, --desc MASK        wildcard ("?" one character, "*" any run), letter case ignored
  --group MASK                      wildcard, letter case significant
  --type echo|mail|bad|dupe
  --links, --read-only, --seen-by, --update, --passive OP N
                                    the number of such links compared with N
  --find-link, --find-read-only, --find-seen-by, --find-update, --find-passive MASK
                                    some node of that list matches MASK (letter case ignored),
                                    as written or in full form: a node written short ("11"
                                    after 2:5020/10) is matched as 11 and as 2:5020/11
  --pass-thru, --hide, --strip, --orphan on|off
  --visible, --rescan on|off        on: "+V"/"+R" given; off: "-V"/"-R" given
  --keep-msgs, --keep-days, --skip-msgs, --access OP N
  OP is eq, lt, gt or ne. A number that is not given counts as -1 (the keep numbers) or 0
  (the access level). --group, --desc, --visible, --rescan, --access, --passive and
  --find-passive need SqaFix on (SqaFixPresent, or --sqafix), as in the window. Masks are matched in the OEM code
  page (the description in the ANSI page); a character that page lacks is refused.
  In set, options that name a value to set are not criteria (see "set --help").
  In link, criteria come before the operation (add, delete, status), or after it when that
  operation has no option of the same name (see "link --help").

Saving (set, link, area): the changed areas are written as "Save All" writes them: the Squish
configuration, then the SqaFix configuration when in use, every file of a set kept as a
backup first. Before writing, each save is asked on the terminal when standard input is
one; otherwise nothing is written unless --yes is given. --dry-run does everything but
write; --diff prints what each rewritten file would change (unified diff).

Exit codes: 0 done; 1 usage error; 2 configuration or input/output error (nothing written);
3 nothing written for want of --yes (or a save answered No); 4 check found something;
5 set or link selected no area (nothing changed, nothing written).)";

// The values listed here match SetValueNames, and the criteria said to remain are those
// AddSelection declares when forSet is true. Moving a name from one side to the other means
// changing this text, SetValueNames and AddSetValues together.
constexpr const char* SetFooter = R"(
The options named like values are the values to set, each one a ticked box of the
Set Flags dialog; every other value of an area stays as it is:
  --aka ADDR                 the area's address: one of the node's ADDRESS addresses
  --group TEXT               SqaFix group, one word
  --desc TEXT                description; double quotes are added when not given, and an
                             empty text removes the description
  --pass-thru, --hide, --strip on|off
  --keep-msgs, --keep-days, --skip-msgs N
                             N of -1 removes the number; --skip-msgs only with --keep-msgs
  --access N                 SqaFix access level
  --visible, --rescan on|off|none
                             "+V" / "-V" / neither (likewise R)
--group, --desc, --access, --visible and --rescan need SqaFix on (SqaFixPresent, or --sqafix).
So in set these names never select: the areas are chosen with the remaining criteria
(--name, --type, --links, --read-only, --seen-by, --update, --passive, the --find- options
and --orphan). To choose areas by a value that set can change, there is no shortcut: list
them first and pick them by name.
At least one value must be given.)";

// The last paragraph rests on where the options are declared: --passive, --read-only, --update and
// --seen-by exist on link as criteria with OP N and again on add and status as marks. CLI11 tries
// the innermost command first, so "--passive gt 0" before the operation word is a criterion and
// "--passive on" after "status MASK" is a mark.
constexpr const char* LinkFooter = R"(
Operations:
  link [selection] add ADDR [--passive] [--read-only] [--update] [--seen-by]
      adds ADDR (a full address, zone:net/node[.point]) to every selected area that has it
      neither as an active nor as a passive link; with --passive as a passive link, and
      with each other option also to that status list.
  link [selection] delete MASK
      removes every link, active or passive, matching MASK, with its status marks.
  link [selection] status MASK [--passive on|off] [--read-only on|off] [--update on|off]
                              [--seen-by on|off]
      sets (on) or clears (off) those marks of every link matching MASK; an omitted mark
      is left as it is; --passive off makes a passive link active.
MASK is a wildcard ("?" one character, "*" any run), letter case ignored, matched against
the full addresses. Node words written short (a node number after the address before it)
are written in full form in every area this changes, so that removing or moving a link
cannot change what the words after it mean.
The criteria --passive, --read-only, --update and --seen-by OP N of the selection go before
the operation word; after "add" or "status" those names are the link's marks.)";

// Of the rules told here, the parser below applies few: it converts the --type word and insists on
// the required TAG or FILE. Tags, paths, links, flag words and templates go into TAreaArgs as
// typed.
constexpr const char* AreaFooter = R"(
Operations:
  area add TAG --path PATH [--type echo|mail|bad|dupe] [--link ADDR]... [--flags WORDS]
                           [--group G] [--desc TEXT] [--file FILE]
      a new area (an echo area unless --type says otherwise), appended at the end of FILE,
      a file of the Squish configuration (default: the main one); with SqaFix in use an echo
      area's SqaFix statement (--group is needed then) goes at the end of the SqaFix
      configuration. Without --path the path comes from AreaPathTemplate of the settings.
  area delete TAG...
      every area of each tag is left out of both configurations. The message bases on disk
      are not touched.
  area import FILE.na --path-template TEMPLATE [--link ADDR]... [--group G] [--flags WORDS]
                      [--file FILE] [--update-desc]
      a new area for every tag of the echolist (one echo a line: its tag, then its
      description; ';' begins a comment line) that has none yet, its description from the
      list. Tags already present are counted and left alone, their descriptions too unless
      --update-desc. Without --path-template, AreaPathTemplate of the settings is used.
TAG is compared without regard to letter case, as the area manager compares tags; a tag is
written in upper case. --flags takes Squish option words as one argument, e.g.
--flags="-$ -$m500 -h" (links go with --link: full addresses, zone:net/node[.point]).
TEMPLATE: %t is the tag in lower case with every character a file name cannot hold turned
into '_', %T the tag as written, %% a percent sign.
Refused, with the reason and nothing written: a tag that exists, a tag, path, group or word
the readers could not read back (blank, double quote, ';'), a path another area uses, a link
that is no full address, a group or description that would be written nowhere, a deletion
that would join two areas of one tag. An import is refused as a whole.)";

// Ties an option name to the TSelectionArgs field it fills through a pointer to member, so that
// AddSelection can declare a whole table with one lambda. An optional that stays empty means the
// criterion was not given.
struct TNamedCount {
    const char* Name;
    std::optional<TCountArg> TSelectionArgs::*Field;
    const char* Help;
};
// The same shape for masks. The text is stored as typed, with no check of the mask in this parser.
struct TNamedText {
    const char* Name;
    std::optional<std::string> TSelectionArgs::*Field;
    const char* Help;
};
// The optional gives three states: on, off and, while it is empty, not asked for. "--hide off" is
// therefore a criterion of its own and not the same as leaving --hide out.
struct TNamedFlag {
    const char* Name;
    std::optional<bool> TSelectionArgs::*Field;
    const char* Help;
};

// A row here is enough to give list and link the option; set gets it too unless the name stands in
// SetValueNames. From this table set loses --aka, --group and --desc and keeps --name and the
// --find- options.
const TNamedText TextCriteria[] = {
    {"--name", &TSelectionArgs::Name, "area tag matches MASK"},
    {"--aka", &TSelectionArgs::Aka, "area address matches MASK"},
    {"--group", &TSelectionArgs::Group, "SqaFix group matches MASK (case significant)"},
    {"--desc", &TSelectionArgs::Desc, "description matches MASK"},
    {"--find-link", &TSelectionArgs::FindLink, "some active link matches MASK"},
    {"--find-read-only", &TSelectionArgs::FindReadOnly, "some read-only node matches MASK"},
    {"--find-seen-by", &TSelectionArgs::FindSeenBy, "some seen-by node matches MASK"},
    {"--find-update", &TSelectionArgs::FindUpdate, "some update node matches MASK"},
    {"--find-passive", &TSelectionArgs::FindPassive, "some passive link matches MASK"},
};

// set keeps the counts of nodes and loses the four numbers at the end, which are values there. As
// a number not given counts as -1, "--keep-msgs eq -1" asks for the areas that have none.
const TNamedCount CountCriteria[] = {
    {"--links", &TSelectionArgs::Links, "number of active links"},
    {"--read-only", &TSelectionArgs::ReadOnly, "number of read-only nodes"},
    {"--seen-by", &TSelectionArgs::SeenBy, "number of seen-by nodes"},
    {"--update", &TSelectionArgs::Update, "number of update nodes"},
    {"--passive", &TSelectionArgs::Passive, "number of passive links"},
    {"--keep-msgs", &TSelectionArgs::KeepMsgs, "Keep Msgs (-1: not given)"},
    {"--keep-days", &TSelectionArgs::KeepDays, "Keep Days (-1: not given)"},
    {"--skip-msgs", &TSelectionArgs::SkipMsgs, "Skip Msgs (-1: not given)"},
    {"--access", &TSelectionArgs::Access, "SqaFix access level (0: not given)"},
};

// Of these rows set keeps --orphan alone; the other names are values to set there.
const TNamedFlag FlagCriteria[] = {
    {"--pass-thru", &TSelectionArgs::PassThru, "pass-through area"},
    {"--hide", &TSelectionArgs::Hide, "hide flag"},
    {"--strip", &TSelectionArgs::Strip, "strip private flag"},
    {"--visible", &TSelectionArgs::Visible, "SqaFix \"+V\" (on) or \"-V\" (off) given"},
    {"--rescan", &TSelectionArgs::Rescan, "SqaFix \"+R\" (on) or \"-R\" (off) given"},
    {"--orphan", &TSelectionArgs::Orphan, "orphaned echo"},
};

// The names that set takes as values to set.
const char* const SetValueNames[] = {"--aka",       "--group",     "--desc",      "--pass-thru",
                                     "--hide",      "--strip",     "--visible",   "--rescan",
                                     "--keep-msgs", "--keep-days", "--skip-msgs", "--access"};

// Tells AddSelection which criteria set has to do without. The spelling must be the same in
// SetValueNames, the criteria tables and AddSetValues: a name missed here would be declared twice
// on set, and CLI11 throws on a second option of the same name.
bool IsSetValueName(const std::string& name) {
    for (const char* n : SetValueNames) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

// option serves the message alone. The starting 0 is not handed out for bad text, because a false
// from StrToInt32 leads to the throw; the caller's field then stays unset.
int32_t ParseNumber(const std::string& option, const std::string& text) {
    int32_t value = 0;
    if (!StrToInt32(text, value)) {
        throw TUsageError(option + ": '" + text + "' is not a valid integer value");
    }
    return value;
}

// Words are compared exactly, so "GT" is refused. "gt" fails on the first two rows, matches the
// third and gives OpGreater.
int32_t ParseOperator(const std::string& option, const std::string& text) {
    static const std::pair<const char*, int32_t> ops[] = {
        {"eq", OpEqual}, {"lt", OpLess}, {"gt", OpGreater}, {"ne", OpNotEqual}};
    for (const auto& [word, code] : ops) {
        if (text == word) {
            return code;
        }
    }
    throw TUsageError(option + ": '" + text + "' is no operator (eq, lt, gt or ne)");
}

// Accepts the two lower-case words and nothing else: "yes", "1" or "ON" is refused and not taken
// for a default.
bool ParseOnOff(const std::string& option, const std::string& text) {
    if (text == "on") {
        return true;
    }
    if (text == "off") {
        return false;
    }
    throw TUsageError(option + ": '" + text + "' is neither on nor off");
}

// "none" is a value in its own right: it fills the field with TTriState::None, which asks for the
// mark to be taken away. Leaving the option out keeps the optional empty, and the area's mark
// stays as it is.
TTriState ParseTriState(const std::string& option, const std::string& text) {
    if (text == "on") {
        return TTriState::On;
    }
    if (text == "off") {
        return TTriState::Off;
    }
    if (text == "none") {
        return TTriState::None;
    }
    throw TUsageError(option + ": '" + text + "' is not on, off or none");
}

// Serves both the --type criterion and the --type of "area add". The words are repeated in the
// value names shown in the help and in the message below, so a new type has to be added in each
// place. "mail" gives atNetArea.
uint8_t ParseAreaType(const std::string& option, const std::string& text) {
    static const std::pair<const char*, uint8_t> types[] = {
        {"echo", atEchoArea}, {"mail", atNetArea}, {"bad", atBadArea}, {"dupe", atDupeArea}};
    for (const auto& [word, code] : types) {
        if (text == word) {
            return code;
        }
    }
    throw TUsageError(option + ": '" + text + "' is no area type (echo, mail, bad or dupe)");
}

// Every option takes its values from CLI11 as texts and converts them once parsing is done, so
// that each message names the option in our own words.
class TOptionTable {
public:
    // A text option; store runs with its value when it was given.
    CLI::Option* Add(CLI::App* app, const std::string& name, const std::string& typeName,
                     const std::string& help, std::function<void(const std::string&)> store) {
        // The record is made before the option, because add_option binds raw.Values by reference
        // and CLI11 fills it during the parse.
        TRaw& raw = Raws.emplace_back();
        // For a name without a comma find_last_of gives npos, and npos + 1 wraps round to 0, so
        // "--name" is kept whole. In "-s,--settings" the comma is at 2 and the name is taken from
        // 3 on.
        raw.Name = name.substr(name.find_last_of(',') + 1); // "-s,--settings": --settings
        // A vector option would otherwise take the words after its value as more values.
        raw.Opt = app->add_option(name, raw.Values, help)
                      ->type_name(typeName)
                      ->expected(1)
                      ->allow_extra_args(false);
        raw.Arity = 1;
        // v[0] exists because TOptionTable::Store passes on a one-value option when it holds
        // exactly one text.
        raw.Store = [store](const std::vector<std::string>& v) { store(v[0]); };
        return raw.Opt;
    }
    // An option of two values (OP N).
    CLI::Option* AddPair(CLI::App* app, const std::string& name, const std::string& help,
                         std::function<void(const std::string&, const std::string&)> store) {
        TRaw& raw = Raws.emplace_back();
        // Taken as it stands, without the cutting that Add does: a name in the form "-x,--long"
        // would appear whole in the messages.
        raw.Name = name;
        raw.Opt = app->add_option(name, raw.Values, help)
                      ->option_text("OP N")
                      ->expected(2)
                      ->allow_extra_args(false);
        // Every occurrence is kept, so that a repeated criterion is reported as such.
        raw.Opt->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        // Two texts make one occurrence. Store below uses this number to tell an incomplete pair
        // from a repeated one.
        raw.Arity = 2;
        raw.Store = [store](const std::vector<std::string>& v) { store(v[0], v[1]); };
        return raw.Opt;
    }

    // An option of min to max values, given once.
    CLI::Option* AddValues(CLI::App* app, const std::string& name, const std::string& typeName,
                           const std::string& help, int min, int max,
                           std::function<void(const std::vector<std::string>&)> store) {
        TRaw& raw = Raws.emplace_back();
        raw.Name = name;
        raw.Opt = app->add_option(name, raw.Values, help)
                      ->option_text(typeName)
                      ->expected(min, max)
                      ->allow_extra_args(false);
        // 0 turns off the count check in Store, so the callback receives however many texts CLI11
        // let through and has to look at the size itself, as the number options of set do.
        raw.Arity = 0;
        raw.Store = std::move(store);
        return raw.Opt;
    }

    // Converts every option given on the command line; throws TUsageError.
    void Store() const {
        // Goes through the options in the order they were declared, not the order they were typed,
        // so of two bad values the one declared first is reported. The options of all commands
        // share this table; those of commands not used have a count of 0.
        for (const TRaw& raw : Raws) {
            // Skipping leaves the target field untouched, which is how "not given" reaches the
            // record. Without this test the one-value and two-value converters would index an
            // empty vector.
            if (raw.Opt->count() == 0) {
                continue;
            }
            // Repeated occurrences pile up in the same vector. "--links gt 1 --links lt 5" holds 4
            // texts; 4 % 2 is 0, so whole pairs were repeated. With 3 texts, 3 % 2 is 1 and some
            // pair is incomplete. For a one-value option the remainder is always 0, so surplus
            // texts count as a repeat.
            if (raw.Arity != 0 && raw.Values.size() != raw.Arity) {
                if (raw.Values.size() % raw.Arity != 0) {
                    throw TUsageError(raw.Name + " takes " +
                                      (raw.Arity == 2 ? std::string("two values, OP N (such as "
                                                                    "gt 1)")
                                                      : std::to_string(raw.Arity) + " values") +
                                      "; it is given " + std::to_string(raw.Values.size()));
                }
                throw TUsageError(raw.Name + " is given more than once");
            }
            raw.Store(raw.Values);
        }
    }

private:
    // Joins a CLI11 option, the texts collected for it and the converter that files them. Opt
    // belongs to the CLI::App, so TOptionTable::Store has to run while that app still exists.
    struct TRaw {
        std::string Name;
        CLI::Option* Opt = nullptr;
        std::vector<std::string> Values;
        size_t Arity = 1; // 0: any number, checked by Store
        // Writes into the options record through a captured reference, and throws TUsageError for
        // a text it cannot convert.
        std::function<void(const std::vector<std::string>&)> Store;
    };
    std::deque<TRaw> Raws; // stable addresses: CLI11 keeps pointers to Values
};

// Declares the selection criteria on one command. list, set and link all pass the same sel; since
// one command is parsed per run, their options do not compete for a field. sel is captured by
// reference and has to outlive the call of table.Store().
void AddSelection(CLI::App* app, TOptionTable& table, TSelectionArgs& sel, bool forSet) {
    const std::string group = "Selection";
    for (const TNamedText& c : TextCriteria) {
        // AddSetValues declares this name on the same command with another meaning, so it must not
        // be declared here too.
        if (forSet && IsSetValueName(c.Name)) {
            continue;
        }
        // The pointer to member is copied, so the lambda, which runs long after this loop has
        // ended, does not depend on the loop variable.
        auto field = c.Field;
        table
            .Add(app, c.Name, "MASK", c.Help,
                 [&sel, field](const std::string& v) { sel.*field = v; })
            ->group(group);
    }
    // Stands outside the tables because its word becomes an area type code. It is a criterion for
    // set too, since set has no value of that name.
    table
        .Add(app, "--type", "echo|mail|bad|dupe", "area type",
             [&sel](const std::string& v) { sel.Type = ParseAreaType("--type", v); })
        ->group(group);
    for (const TNamedCount& c : CountCriteria) {
        if (forSet && IsSetValueName(c.Name)) {
            continue;
        }
        auto field = c.Field;
        std::string name = c.Name;
        table
            .AddPair(app, c.Name, std::string(c.Help) + " compared with N (OP: eq lt gt ne)",
                     [&sel, field, name](const std::string& op, const std::string& n) {
                         // A braced list is evaluated from left to right, so a bad operator is
                         // reported before a bad number. "--links gt 1" becomes {OpGreater, 1};
                         // "--links more x" complains about "more".
                         sel.*field = TCountArg{ParseOperator(name, op), ParseNumber(name, n)};
                     })
            ->group(group);
    }
    for (const TNamedFlag& c : FlagCriteria) {
        if (forSet && IsSetValueName(c.Name)) {
            continue;
        }
        auto field = c.Field;
        std::string name = c.Name;
        table
            .Add(app, c.Name, "on|off", c.Help,
                 [&sel, field, name](const std::string& v) { sel.*field = ParseOnOff(name, v); })
            ->group(group);
    }
}

// Declares the values set can assign. A name added here must go into SetValueNames as well if a
// criterion of that name exists, and AddSelection has to be called with forSet true for the same
// command. That at least one value is given is not tested in this parser.
void AddSetValues(CLI::App* app, TOptionTable& table, TSetArgs& set) {
    const std::string group = "Values to set";
    // Stored as typed: whether the address is one of the node's own cannot be told here, since the
    // parser reads no configuration.
    table
        .Add(app, "--aka", "ADDR", "area address (one of the node's addresses)",
             [&set](const std::string& v) { set.Aka = v; })
        ->group(group);
    table
        .Add(app, "--group", "TEXT", "SqaFix group",
             [&set](const std::string& v) { set.Group = v; })
        ->group(group);
    // An empty TEXT still fills the optional. That keeps "remove the description" apart from
    // "leave it alone", where the optional is empty.
    table.Add(app, "--desc", "TEXT", "description", [&set](const std::string& v) { set.Desc = v; })
        ->group(group);
    struct TFlagRow {
        const char* Name;
        std::optional<bool> TSetArgs::*Field;
        const char* Help;
    };
    const TFlagRow flags[] = {{"--pass-thru", &TSetArgs::PassThru, "pass-through area"},
                              {"--hide", &TSetArgs::Hide, "hide flag"},
                              {"--strip", &TSetArgs::Strip, "strip private flag"}};
    // name and field are copied to plain variables because a C++17 lambda cannot capture
    // structured bindings, and the local table no longer exists when the lambda runs from
    // TOptionTable::Store.
    for (const auto& [name, field, help] : flags) {
        std::string n = name;
        auto f = field;
        table
            .Add(app, n, "on|off", help,
                 [&set, n, f](const std::string& v) { set.*f = ParseOnOff(n, v); })
            ->group(group);
    }
    struct TNumberRow {
        const char* Name;
        std::optional<int32_t> TSetArgs::*Field;
        const char* Help;
    };
    // ParseNumber sets no lower limit, so -1 arrives like any other number. What -1 or 0 stands
    // for, and that --skip-msgs needs --keep-msgs, is not checked here.
    const TNumberRow numbers[] = {
        {"--keep-msgs", &TSetArgs::KeepMsgs, "messages kept (-1: the number removed)"},
        {"--keep-days", &TSetArgs::KeepDays, "days messages are kept (-1: the number removed)"},
        {"--skip-msgs", &TSetArgs::SkipMsgs, "messages skipped (-1: removed); with --keep-msgs"},
        {"--access", &TSetArgs::Access, "SqaFix access level (0: not written)"}};
    for (const auto& [name, field, help] : numbers) {
        std::string n = name;
        auto f = field;
        // Two values are taken only to say why they are wrong: in set this is the value.
        table
            .AddValues(app, n, "N", help, 1, 2,
                       [&set, n, f](const std::vector<std::string>& v) {
                           // "--keep-msgs gt 500", a valid criterion in list, arrives as two texts
                           // and gets the explanation. "--keep-msgs 500" arrives as one and stores
                           // 500. With a limit of one value, CLI11 would leave the 500 over as a
                           // stray word and the message would not mention set.
                           if (v.size() != 1) {
                               throw TUsageError(n + " in set takes one number, the value to "
                                                     "set; it selects nothing here (see "
                                                     "\"morvane-cli set --help\")");
                           }
                           set.*f = ParseNumber(n, v[0]);
                       })
            ->group(group);
    }
    // Kept apart from TFlagRow because there are three results to set: the plus mark, the minus
    // mark or no mark. The criteria of the same names know just on and off.
    struct TTriRow {
        const char* Name;
        std::optional<TTriState> TSetArgs::*Field;
        const char* Help;
    };
    const TTriRow tri[] = {{"--visible", &TSetArgs::Visible, "SqaFix \"+V\", \"-V\" or neither"},
                           {"--rescan", &TSetArgs::Rescan, "SqaFix \"+R\", \"-R\" or neither"}};
    for (const auto& [name, field, help] : tri) {
        std::string n = name;
        auto f = field;
        table
            .Add(app, n, "on|off|none", help,
                 [&set, n, f](const std::string& v) { set.*f = ParseTriState(n, v); })
            ->group(group);
    }
}

// Splits the list and refuses it as a whole when TagCode does not know one of the tags. The tags
// come back as text in the order typed, and a tag given twice is kept twice. Serves --columns and
// --sort.
std::vector<std::string> ParseTags(const std::string& option, const std::string& text) {
    std::vector<std::string> tags = SplitTagList(text, option);
    for (const std::string& tag : tags) {
        if (TagCode(tag) == tcNone) {
            // Built from TagTexts when a tag is refused, so the message follows that table. The
            // separator goes before each tag except the first, when known is still empty.
            std::string known;
            for (const char* t : TagTexts) {
                known += known.empty() ? "" : ", ";
                known += t;
            }
            throw TUsageError(option + ": unknown tag '" + tag + "' (tags: " + known + ")");
        }
    }
    return tags;
}

} // namespace

// Cuts text at its commas and refuses empty pieces, so an empty text, a doubled comma and a comma
// at either end all throw. In "Name,Type,Links" the commas are at 4 and 9, giving the pieces at 0,
// 5 and 10. Blanks are not trimmed: "Name, Type" gives " Type" with its blank.
std::vector<std::string> SplitTagList(const std::string& text, const std::string& option) {
    std::vector<std::string> tags;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // When no comma is left the count is npos, which makes substr take the rest of the text;
        // otherwise it is the length up to the comma.
        std::string tag = text.substr(start, comma == std::string::npos ? comma : comma - start);
        if (tag.empty()) {
            throw TUsageError(option + ": empty tag in '" + text + "'");
        }
        tags.push_back(std::move(tag));
        if (comma == std::string::npos) {
            return tags;
        }
        // After a comma at the very end start equals text.size(). substr accepts that position and
        // gives an empty string, so "Name," ends in the empty-tag message and not in an
        // out-of-range exception.
        start = comma + 1;
    }
}

// Returns the filled record with code 0, or no record and CLI11's exit code after help or version
// output; wrong usage leaves as TUsageError. o and table are declared before app and so outlive
// it, which matters because app keeps references into both.
TParseResult ParseCommandLine(int argc, char** argv) {
    TCliOptions o;
    TOptionTable table;

    CLI::App app{"morvane-cli: the message areas of a Squish (and SqaFix) node, without a window",
                 "morvane-cli"};
    app.set_version_flag("--version", std::string("morvane-cli ") + MORVANE_VERSION);
    app.footer(MainFooter);
    // Exactly one command per run; the choice of o.Command at the end relies on it. A CLI11
    // subcommand copies settings such as fallthrough from its parent when it is created, so these
    // settings have to stand before the first add_subcommand.
    app.require_subcommand(1);
    // Global options may also stand after the command.
    app.fallthrough();

    table.Add(&app, "-s,--settings", "FILE", "settings file (default: see Settings below)",
              [&o](const std::string& v) {
                  // An empty name is refused here, so it cannot be mistaken further on for a
                  // settings file that was really named.
                  if (v.empty()) {
                      throw TUsageError("--settings: the file name is empty");
                  }
                  o.SettingsFile = v;
              });
    table.Add(&app, "--squish", "FILE", "Squish configuration (instead of SquishConfig)",
              [&o](const std::string& v) { o.SquishFile = v; });
    // The pointer is kept for excludes() on the next option. Giving --sqafix and --no-sqafix
    // together then fails in the parse, and CLI11's message reaches the caller as a TUsageError.
    auto* sqafix = table.Add(&app, "--sqafix", "FILE",
                             "SqaFix configuration (instead of SqaFixConfig); SqaFix on",
                             [&o](const std::string& v) { o.SqaFixFile = v; });
    // Flags carry no text to convert, so CLI11 writes them straight into o during the parse and
    // they do not pass through the table.
    app.add_flag("--no-sqafix", o.NoSqaFix, "SqaFix off")->excludes(sqafix);
    app.add_flag("-y,--yes", o.Yes, "answer Yes to the save questions");
    app.add_flag("-n,--dry-run", o.DryRun, "do everything but write");
    app.add_flag("--diff", o.Diff, "print a unified diff of every file the save rewrites");

    CLI::App* list = app.add_subcommand("list", "the selected areas, in the order of the sort");
    AddSelection(list, table, o.Selection, false);
    // Without --format the field keeps the value TCliOptions starts with.
    table.Add(list, "--format", "text|tsv|json", "output format (default text)",
              [&o](const std::string& v) {
                  if (v == "text") {
                      o.Format = TListFormat::Text;
                  } else if (v == "tsv") {
                      o.Format = TListFormat::Tsv;
                  } else if (v == "json") {
                      o.Format = TListFormat::Json;
                  } else {
                      throw TUsageError("--format: '" + v + "' is not text, tsv or json");
                  }
              });
    // An unknown tag is reported when table.Store() runs. Without the option o.Columns is left
    // alone, and the defaults named in the help are not filled in here.
    table.Add(list, "--columns", "TAGS",
              "columns, as tag texts separated by commas (\"Name,Type,Links\"); default: the "
              "default scheme of DrawOrd.ini, else Name,Type,AKA,Links,Group,Desc",
              [&o](const std::string& v) { o.Columns = ParseTags("--columns", v); });
    table.Add(list, "--sort", "TAGS",
              "sort keys, as tag texts separated by commas; default: the default scheme of "
              "SortOrd.ini, else file order",
              [&o](const std::string& v) { o.Sort = ParseTags("--sort", v); });
    list->footer("Tags: Name, Type, AKA, Links, R/O Nodes, SeenBy Nodes, Update Nodes, "
                 "Pass-Thru, Strip Pvt,\nHide Msgs, Keep Msgs, Keep Days, Skip Msgs, Group, "
                 "Access, Visible, Rescan, Orphan,\nSelected, Passive Nodes, Desc.\n"
                 "text: an aligned table; tsv: a line of column heads, then one line per area "
                 "(a check\nmark is written \"+\", a cross \"-\"; tabs and line ends in a text "
                 "become blanks);\njson: every field of every area (texts in UTF-8).\n"
                 "Selection: see \"morvane-cli --help\".");

    CLI::App* set = app.add_subcommand("set", "sets values on every selected area, then saves");
    // true leaves out the names that AddSetValues declares on the same command right after.
    AddSelection(set, table, o.Selection, true);
    AddSetValues(set, table, o.Set);
    set->footer(SetFooter);

    CLI::App* link =
        app.add_subcommand("link", "adds, deletes or re-marks a link in every selected area");
    // link itself carries every criterion, also those whose names add and status use for marks.
    // delete declares no such names, so there "--passive gt 0" falls through to the criterion even
    // after the operation word.
    AddSelection(link, table, o.Selection, false);
    link->require_subcommand(1);
    link->footer(LinkFooter);
    CLI::App* add = link->add_subcommand("add", "adds a link to every selected area");
    // The three operations share o.LinkText, as one of them is parsed per run: an address for add,
    // a mask for delete and status. Neither form is checked here.
    add->add_option("ADDR", o.LinkText, "the address (zone:net/node[.point])")->required();
    // On add the marks are flags without a value, since a new link has no earlier marks to clear;
    // status takes on or off instead.
    add->add_flag("--passive", o.AddPassive, "as a passive link");
    add->add_flag("--read-only", o.AddReadOnly, "also read-only");
    add->add_flag("--update", o.AddUpdate, "also an update node");
    add->add_flag("--seen-by", o.AddSeenBy, "also added to SEEN-BY");
    CLI::App* del = link->add_subcommand("delete", "deletes the links matching MASK");
    del->add_option("MASK", o.LinkText, "link mask")->required();
    CLI::App* status =
        link->add_subcommand("status", "sets or clears the marks of the links matching MASK");
    status->add_option("MASK", o.LinkText, "link mask")->required();
    // An empty optional means the mark stays as it is, so on and off have to be told apart from
    // not given. The pointers lead into o, which must not be moved before table.Store() has run.
    const std::pair<const char*, std::optional<bool>*> marks[] = {
        {"--passive", &o.StatusPassive},
        {"--read-only", &o.StatusReadOnly},
        {"--update", &o.StatusUpdate},
        {"--seen-by", &o.StatusSeenBy}};
    for (const auto& [name, target] : marks) {
        std::string n = name;
        auto* t = target;
        // A selection criterion written after "status" ("--update gt 0") takes its words as
        // values here, so that the message names the option rather than a stray number.
        table
            .Add(status, n, "on|off", "set (on) or clear (off) the mark",
                 [n, t](const std::string& v) { *t = ParseOnOff(n, v); })
            ->allow_extra_args(true);
    }

    CLI::App* area =
        app.add_subcommand("area", "adds an area, deletes areas or imports an echolist");
    area->require_subcommand(1);
    area->footer(AreaFooter);
    TAreaArgs& areaArgs = o.Area;
    const auto areaType = [&areaArgs](const std::string& v) {
        areaArgs.Type = ParseAreaType("--type", v);
    };
    // Declares --link for add and import. It is bound directly because the table's Store refuses a
    // second occurrence of a one-value option, while here "--link A --link B" is meant to give two
    // links. One value per occurrence keeps a tag written after the address from being taken as a
    // link.
    const auto links = [&areaArgs](CLI::App* op) {
        op->add_option("--link", areaArgs.Links, "a link, a full address (repeatable)")
            ->type_name("ADDR")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    };
    CLI::App* areaAdd = area->add_subcommand("add", "adds an area");
    // Tags is a vector shared with delete. expected(1) holds add to a single tag; delete goes
    // without it and takes one or more.
    areaAdd->add_option("TAG", areaArgs.Tags, "the area tag")->required()->expected(1);
    table.Add(areaAdd, "--path", "PATH", "message base (default: from AreaPathTemplate)",
              [&areaArgs](const std::string& v) { areaArgs.Path = v; });
    table.Add(areaAdd, "--type", "echo|mail|bad|dupe", "area type (default echo)", areaType);
    links(areaAdd);
    table.Add(areaAdd, "--flags", "WORDS", "Squish option words (\"-$ -$m500\")",
              [&areaArgs](const std::string& v) { areaArgs.Flags = v; });
    table.Add(areaAdd, "--group", "G", "SqaFix group",
              [&areaArgs](const std::string& v) { areaArgs.Group = v; });
    table.Add(areaAdd, "--desc", "TEXT", "description",
              [&areaArgs](const std::string& v) { areaArgs.Desc = v; });
    table.Add(areaAdd, "--file", "FILE", "file of the Squish configuration to append to",
              [&areaArgs](const std::string& v) { areaArgs.File = v; });
    CLI::App* areaDelete = area->add_subcommand("delete", "deletes every area of each tag");
    areaDelete->add_option("TAG", areaArgs.Tags, "area tags")->required();
    CLI::App* areaImport = area->add_subcommand("import", "imports an echolist (.NA file)");
    areaImport->add_option("FILE", areaArgs.ListFile, "the echolist")->required();
    // Kept in a field apart from Path, because import needs a path for each tag. The text is
    // stored with its %t and %T still in place.
    table.Add(areaImport, "--path-template", "TEMPLATE",
              "message base of each new area (default: AreaPathTemplate)",
              [&areaArgs](const std::string& v) { areaArgs.PathTemplate = v; });
    links(areaImport);
    // Group, Flags and File are the same fields that add fills. One area operation is parsed per
    // run, so the two cannot mix.
    table.Add(areaImport, "--group", "G", "SqaFix group of every new area",
              [&areaArgs](const std::string& v) { areaArgs.Group = v; });
    table.Add(areaImport, "--flags", "WORDS", "Squish option words of every new area",
              [&areaArgs](const std::string& v) { areaArgs.Flags = v; });
    table.Add(areaImport, "--file", "FILE", "file of the Squish configuration to append to",
              [&areaArgs](const std::string& v) { areaArgs.File = v; });
    areaImport->add_flag("--update-desc", areaArgs.UpdateDesc,
                         "a tag already present takes the list's description");

    // Has no options of its own, so the pointer serves the footer alone. The choice at the end of
    // the function reaches check as the case that is left.
    CLI::App* check = app.add_subcommand("check", "reports what would break mail");
    check->footer(
        "Reports, one line each, with the file and line where known: orphaned echoes; "
        "a node twice\nin one area's links; a node both active and passive; "
        "read-only, update or seen-by nodes\nthat are not links of their area; SqaFix "
        "statements that name no Squish area; echo areas\nwithout a SqaFix statement "
        "(SqaFix in use); the notices of the readers; and lines the\ntosser's own "
        "parser cannot take (over 4095 characters, over 127 words, or a word of 64\n"
        "characters or more); words among the nodes that are no addresses; and, with SqaFix in\n"
        "use, each area statement SqaFix reads otherwise than Squish (the word and both\n"
        "readings) and each option word after a link, where SqaFix stops reading the file.\n"
        "Orphans are reported whatever CalculateOrphanedEchoes says.\n"
        "Exit 0 when there is nothing to report, 4 when there is.");

    // The handlers run from the special types to ParseError, the base class of them all. Placed
    // first, that one would also catch a request for help and turn it into a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // app.exit prints the help and returns the exit code that goes with it. The empty optional
        // tells the caller that there is no command to run.
        return TParseResult{std::nullopt, app.exit(e)};
    } catch (const CLI::CallForAllHelp& e) {
        return TParseResult{std::nullopt, app.exit(e)};
    } catch (const CLI::CallForVersion& e) {
        return TParseResult{std::nullopt, app.exit(e)};
    } catch (const CLI::RequiredError& e) {
        // A mistyped command word leaves its command missing: name the word.
        if (!app.get_subcommands().empty() && !link->get_subcommands().empty()) {
            throw TUsageError(e.what());
        }
        if (area->parsed()) {
            // With fallthrough on, a word that area does not know can end up with the app, so the
            // leftovers of both are gathered, those of area first.
            std::vector<std::string> words = area->remaining();
            for (const std::string& w : app.remaining()) {
                words.push_back(w);
            }
            // "area add" without a TAG, or "area" with nothing after it, has no mistyped word to
            // name, so CLI11's text stands. "area ad ECHO" leaves "ad" as the first word, and the
            // message below names it.
            if (!area->get_subcommands().empty() || words.empty()) {
                throw TUsageError(e.what());
            }
            throw TUsageError("'" + words.front() +
                              "' is no area operation (add, delete or import)");
        }
        // From here on the case is a missing command or a link without its operation. The
        // leftovers are gathered in the same way as for area.
        std::vector<std::string> words = link->remaining();
        for (const std::string& w : app.remaining()) {
            words.push_back(w);
        }
        if (words.empty()) {
            throw TUsageError(e.what());
        }
        // A leftover that begins with a dash is a misplaced option and not a mistyped command:
        // "--name X" with no command leaves "--name" first, as the app itself has no such option.
        if (!words.front().empty() && words.front()[0] == '-') {
            throw TUsageError(words.front() + ": no such option before the command (list, set, "
                                              "link, area or check)");
        }
        // "lst" leaves no subcommand parsed, so the commands are listed. With "link ad" the
        // command link was parsed, so its operations are listed.
        throw TUsageError("'" + words.front() + "' is no " +
                          (app.get_subcommands().empty()
                               ? std::string("command (list, set, link, area or check)")
                               : std::string("link operation (add, delete or status)")));
    } catch (const CLI::ArgumentMismatch& e) {
        // "--passive: At Most 1 required but received 2": a mark of link status took a
        // word after its value, most often the link mask written after the options.
        const std::string text = e.what();
        // Takes what stands before the colon as the option's name. Without a colon find gives npos
        // and the whole text is kept; the tests for a leading "--" then decide whether it counts
        // as an option.
        const std::string option = text.substr(0, text.find(':'));
        // rfind with position 0 is a test for a prefix. "link status --update gt 0" comes here
        // because the marks accept extra words: --update took both "gt" and "0", and the answer
        // explains the order of the words.
        if (status->parsed() && option.rfind("--", 0) == 0) {
            throw TUsageError("link status: " + option +
                              " is a mark here and takes one value, on or off, but a word after "
                              "it was taken for a second: the link mask goes right after "
                              "\"status\", selection criteria before it (link [selection] status "
                              "MASK " +
                              option + " on)");
        }
        // A text that does not begin with an option name is passed on in CLI11's own words.
        throw TUsageError(option.rfind("--", 0) == 0 ? option + " is given too many values" : text);
    } catch (const CLI::ParseError& e) {
        // Whatever else CLI11 refuses, such as an unknown option, also becomes a TUsageError, so
        // the caller meets one exception type for wrong usage.
        throw TUsageError(e.what());
    }

    // Has to come after the parse, which fills the texts, and before the return, which moves o
    // away from the references the converters write through.
    table.Store();

    // One command is required, and one operation for link and area, so a single branch fits and
    // what is left over is check. A new command needs a branch of its own here, or it would run as
    // Check.
    if (list->parsed()) {
        o.Command = TCommand::List;
    } else if (set->parsed()) {
        o.Command = TCommand::Set;
    } else if (add->parsed()) {
        o.Command = TCommand::LinkAdd;
    } else if (del->parsed()) {
        o.Command = TCommand::LinkDelete;
    } else if (status->parsed()) {
        o.Command = TCommand::LinkStatus;
    } else if (areaAdd->parsed()) {
        o.Command = TCommand::AreaAdd;
    } else if (areaDelete->parsed()) {
        o.Command = TCommand::AreaDelete;
    } else if (areaImport->parsed()) {
        o.Command = TCommand::AreaImport;
    } else {
        o.Command = TCommand::Check;
    }
    (void)check;
    // Nothing may go through app or table after this move, since their references still point at
    // the emptied o.
    return TParseResult{std::move(o), 0};
}
