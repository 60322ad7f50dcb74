// The program's settings in memory and their file "mvsetup.ini".
#pragma once

#include <cstdint>
#include <string>

class TFileOps;
class THost;

struct Tconfig {
    std::string SqaFixConfig;
    std::string SquishConfig;
    std::string ExternalEditor;
    bool ParmaTosserCompatible = false;
    bool ConvertDefaultAreaFlags = false;
    bool CalculateOrphanedEchoes = true;
    bool ConvertShortAddressesToFull = false;
    bool ConvertFullAddressesToShort = false;
    int32_t SquishConfigMaxStringLength = 1024;
    bool AddBackupExtension = false;
    std::string BackupExtension = ".mv";
    // The message base path of a new area, "%t" standing for its tag as a file name (optional
    // key AreaPathTemplate in Files: read when present, written when set or present).
    std::string AreaPathTemplate;
};

// Everything the settings file holds: Config, SqaFixPresent beside it, and the two code
// pages (optional Misc keys "OemCodePage" and "AnsiCodePage", read when present, never
// written).
struct TSettings {
    Tconfig Config;
    bool SqaFixPresent = false;
    std::string OemCodePage = "CP866";
    std::string AnsiCodePage = "CP1251";

    // A SqaFix configuration of its own is in use (SqaFixPresent on, ParmaTosser mode off).
    bool SqaFixInUse() const { return SqaFixPresent && !Config.ParmaTosserCompatible; }
};

inline constexpr const char* SettingsFileName = "./mvsetup.ini";

// Reads fileName into settings; a missing key keeps the value held. A missing file is reported
// through host ("Morvane config (mvsetup.ini) not found"), leaves the values as they are and
// returns false (the caller ends the program once start-up is over); a bad
// SquishConfigMaxStringLength is reported and ends the program (TProgramEnd(1)). An unknown
// OemCodePage or AnsiCodePage is reported and the page held is kept. A file that exists but
// cannot be read throws TIoError.
bool LoadSettings(TSettings& settings, THost& host, const std::string& fileName = SettingsFileName);
// Writes the twelve keys (and AreaPathTemplate when set, or present in the file) into
// fileName, keeping every other line of it; the file is replaced
// as a whole or not at all. False after reporting "Unable to write to %s" through host.
// ops is the file-operation seam (nullptr: the real file system).
bool SaveSettings(const TSettings& settings, THost& host,
                  const std::string& fileName = SettingsFileName, TFileOps* ops = nullptr);
