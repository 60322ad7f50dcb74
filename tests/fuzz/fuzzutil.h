// What the fuzz targets share: how an input becomes the settings and the files of a node, the
// folder the files are written to, a host that answers Yes, a file-operation seam that keeps a
// save inside that folder, and the report of a broken property.
//
// Input layout: the first three bytes choose the settings (missing bytes count as 0):
//   byte 0, bit 0 ParmaTosserCompatible, bit 1 ConvertShortAddressesToFull,
//           bit 2 ConvertFullAddressesToShort, bit 3 SqaFixPresent, bit 4 AddBackupExtension,
//           bit 5 a Squish area for every tag of a SqaFix EchoArea statement is added at the end
//           of squish.cfg, bits 6-7 the code pages (CP866/CP1251 twice, CP437/CP1252,
//           CP850/CP1252);
//   byte 1, low four bits: SquishConfigMaxStringLength from a table around the limit of 256;
//   byte 2, low three bits: BackupExtension from a table (".mv", ".bak", "", ".cfg", ...).
// The rest is split at each byte 0x1E into the target's files, in the order it names them;
// the last file takes the rest, 0x1E bytes included.
#pragma once

#include "areas/datas.h"
#include "areas/host.h"
#include "platform/fileops.h"
#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr char FileSeparator = '\x1e';
inline constexpr size_t HeaderSize = 3;

struct TFuzzInput {
    TSettings Settings; // file names not set yet: TWorkDir::Place does that
    bool SquishAreasForSqaFixTags = false;
    // name and content of each file, in the order the target names them
    std::vector<std::pair<std::string, std::string>> Files;
};

// The lines of a text, as the configuration reader ends them (CR LF, LF or CR).
std::vector<std::string_view> Lines(std::string_view text);

// The settings and files of an input. fileNames: the target's file names, main Squish file
// first; a SqaFix main file, when the target has one, is named "sqafix.cfg".
TFuzzInput DecodeInput(const uint8_t* data, size_t size, const std::vector<std::string>& fileNames);

// The input bytes that DecodeInput turns into these header bytes and files (for the seeds).
std::string EncodeInput(const uint8_t header[HeaderSize], const std::vector<std::string>& files);

// False when a file of the input has an INCLUDE line that could reach past the run's folder (a
// name with "/", "\" or ":"), or names a file of the other configuration set. Erring on the
// safe side: any line whose first word, quotes dropped, is INCLUDE in any letter case counts.
bool IncludesStayInFolder(const TFuzzInput& input, const std::vector<std::string>& squishSet,
                          const std::vector<std::string>& sqafixSet);

// Adds to squish.cfg an EchoArea statement for the tag of every SqaFix EchoArea statement in
// the SqaFix files, so that the SqaFix statements meet areas.
void AddSquishAreasForSqaFixTags(TFuzzInput& input, const std::vector<std::string>& sqafixSet);

// The folder of this process's runs: made once (under MORVANE_FUZZ_TMP, else TMPDIR, else
// /tmp), emptied before every run, removed at exit. Its path has no symbolic link in it.
class TWorkDir {
public:
    static TWorkDir& Get();
    const std::string& Path() const { return Dir; }
    std::string File(const std::string& name) const { return Dir + "/" + name; }
    // Empties the folder, writes the input's files and names the two main files in the
    // settings.
    void Place(TFuzzInput& input);
    // Every file in the folder with its content, by name.
    std::vector<std::pair<std::string, std::string>> Contents() const;

private:
    TWorkDir();
    ~TWorkDir();
    std::string Dir;
};

// Answers every question Yes and records the errors; ShowAll makes every area a row.
class TFuzzHost : public THost {
public:
    explicit TFuzzHost(Datas& d) : D(d) {}
    bool Ask(const std::string&) override { return true; }
    void ShowError(const std::string& text) override { Errors.push_back(text); }
    void ShowInfo(const std::string&) override {}
    void HideInfo() override {}
    void ShowAll() override;
    void RefreshGrid() override {}

    Datas& D;
    std::vector<std::string> Errors;
};

// The real file system, refused (EACCES) for any path outside one folder: a save can only
// touch the files of its run. Violation names the first path refused.
class TFolderFileOps : public TFileOps {
public:
    explicit TFolderFileOps(std::string dir) : Dir(std::move(dir)) {}

    int ReadFile(const std::string& path, std::string& content, TFileStat& st) override;
    int Stat(const std::string& path, TFileStat& st) override;
    int RealPath(const std::string& path, std::string& resolved) override;
    int CreateExclusive(const std::string& path, uint32_t mode, int& fd) override;
    int Write(int fd, const char* data, size_t size) override;
    int SetOwner(int fd, uint32_t uid, uint32_t gid) override;
    int SetMode(int fd, uint32_t mode) override;
    int Sync(int fd) override;
    int Close(int fd) override;
    int Link(const std::string& from, const std::string& to) override;
    int Rename(const std::string& from, const std::string& to) override;
    int Remove(const std::string& path) override;
    int SyncDir(const std::string& dir) override;

    std::string Violation;

private:
    bool Inside(const std::string& path);
    std::string Dir;
    TRealFileOps Real;
};

// The settings an input chose, one per line, for a report.
std::string DescribeSettings(const TFuzzInput& input);
// Text with every byte outside printable ASCII written as \xNN (\r, \n and \t by name).
std::string Escaped(const std::string& text);
std::string Escaped(const TStringList& list);

// Reports a broken property with the input's settings and files, then aborts (libFuzzer keeps
// the input as a finding).
[[noreturn]] void Broken(const std::string& what, const TFuzzInput& input);

// What is wrong with a table just read (a field outside its values, the main address not the
// first of the address list), or empty.
std::string TableProblem(const Datas& d);
// The first field in which two tables differ, named with the area, or empty when they agree
// in every field the readers fill.
// nodeForms false: node lists compare by their length alone (what they hold may differ in form).
std::string TableDifference(const Datas& a, const Datas& b, bool nodeForms = true);
