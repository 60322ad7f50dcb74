/*
 * Carries the settings between TSettings and the ini file by way of TProfile. LoadSettings passes
 * the value already held as the default of each read, so an absent key changes nothing.
 * SaveSettings loads the file again, sets its own keys in that copy and writes the result back.
 * Both report trouble to the user through THost, and the section and key names must stay the same
 * in the two functions, or a saved value would not be found again.
 */
#include "settings/settings.h"

#include "areas/host.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/numbers.h"
#include "platform/profile.h"

#include <stdexcept>

namespace {

constexpr const char* FilesSection = "Files";
constexpr const char* MiscSection = "Misc";
constexpr const char* AreaPathTemplateKey = "AreaPathTemplate";

// A code page key, when present and not empty, replaces page; an unknown name is reported and
// page is kept.
void ReadCodePage(const TProfile& profile, const char* key, const std::string& fileName,
                  std::string& page, THost& host) {
    // The empty default makes a missing key and an empty one look alike: both keep page.
    const std::string name = profile.ReadString(MiscSection, key, "");
    if (name.empty()) {
        return;
    }
    try {
        // The object is built only to test the name, since its constructor throws for a code page
        // it does not know. The name is passed for both pages because just one is being checked
        // here.
        TCodePages probe(name, name);
    } catch (const std::invalid_argument& e) {
        host.ShowError(fileName + ": [" + MiscSection + "] " + key + "=" + name + ": " + e.what() +
                       "; the code page " + page + " is used");
        return;
    }
    // Reached only when the probe was built, so page holds either its former value or a name that
    // passed.
    page = name;
}

} // namespace

bool LoadSettings(TSettings& settings, THost& host, const std::string& fileName) {
    TProfile profile;
    if (!profile.Load(fileName)) {
        host.ShowError("Morvane config (mvsetup.ini) not found");
        return false;
    }
    Tconfig& c = settings.Config;
    c.SquishConfig = profile.ReadString(FilesSection, "SquishConfig", c.SquishConfig);
    settings.SqaFixPresent =
        profile.ReadBool(FilesSection, "SqaFixPresent", settings.SqaFixPresent);
    c.ParmaTosserCompatible =
        profile.ReadBool(FilesSection, "ParmaTosserCompatible", c.ParmaTosserCompatible);
    // SqaFixPresent has to be read before this test, which uses the value from the file. When it
    // is off, the SqaFixConfig key is not looked at and the path held stays.
    if (settings.SqaFixPresent) {
        c.SqaFixConfig = profile.ReadString(FilesSection, "SqaFixConfig", c.SqaFixConfig);
    }
    c.ExternalEditor = profile.ReadString(FilesSection, "ExternalEditor", c.ExternalEditor);
    c.AreaPathTemplate = profile.ReadString(FilesSection, AreaPathTemplateKey, c.AreaPathTemplate);
    c.ConvertDefaultAreaFlags =
        profile.ReadBool(MiscSection, "ConvertDefaultAreaFlags", c.ConvertDefaultAreaFlags);
    c.CalculateOrphanedEchoes =
        profile.ReadBool(MiscSection, "CalculateOrphanedEchoes", c.CalculateOrphanedEchoes);
    c.ConvertShortAddressesToFull =
        profile.ReadBool(MiscSection, "ConvertShortAddressesToFull", c.ConvertShortAddressesToFull);
    c.ConvertFullAddressesToShort =
        profile.ReadBool(MiscSection, "ConvertFullAddressesToShort", c.ConvertFullAddressesToShort);
    // The number is read as text so that a malformed entry can be shown to the user as it stands
    // in the file. With the key absent, the held value goes through the same path: 1024 becomes
    // "1024" and is parsed back to 1024.
    const std::string maxLength = profile.ReadString(MiscSection, "SquishConfigMaxStringLength",
                                                     std::to_string(c.SquishConfigMaxStringLength));
    if (!StrToInt32(maxLength, c.SquishConfigMaxStringLength)) {
        host.ShowError(InvalidIntegerMessage(maxLength));
        // The fields read above have already been replaced in settings at this point.
        throw TProgramEnd(1);
    }
    c.AddBackupExtension =
        profile.ReadBool(MiscSection, "AddBackupExtension", c.AddBackupExtension);
    c.BackupExtension = profile.ReadString(MiscSection, "BackupExtension", c.BackupExtension);
    ReadCodePage(profile, "OemCodePage", fileName, settings.OemCodePage, host);
    ReadCodePage(profile, "AnsiCodePage", fileName, settings.AnsiCodePage, host);
    return true;
}

// The keys are changed in memory first and Save comes last, so an exception from reading the file
// or setting a key leaves the file as it was.
bool SaveSettings(const TSettings& settings, THost& host, const std::string& fileName,
                  TFileOps* ops) {
    const Tconfig& c = settings.Config;
    try {
        // The file is read first so that every line not named here is written back as it was.
        TProfile profile;
        // The result is not tested: on a first run there is no file yet, and the keys go into an
        // empty profile from which Save creates it.
        profile.Load(fileName, ops);
        profile.WriteString(FilesSection, "SquishConfig", c.SquishConfig);
        profile.WriteBool(FilesSection, "ParmaTosserCompatible", c.ParmaTosserCompatible);
        profile.WriteBool(FilesSection, "SqaFixPresent", settings.SqaFixPresent);
        profile.WriteString(FilesSection, "SqaFixConfig", c.SqaFixConfig);
        profile.WriteString(FilesSection, "ExternalEditor", c.ExternalEditor);
        // An optional key: a file that never had one gets none while it is empty.
        if (!c.AreaPathTemplate.empty() ||
            profile.ReadValue(FilesSection, AreaPathTemplateKey).has_value()) {
            // Writing an empty value matters when the key is in the file: if the user clears the
            // template, leaving the old line alone would bring the old template back at the next
            // load.
            profile.WriteString(FilesSection, AreaPathTemplateKey, c.AreaPathTemplate);
        }
        profile.WriteBool(MiscSection, "ConvertDefaultAreaFlags", c.ConvertDefaultAreaFlags);
        profile.WriteBool(MiscSection, "CalculateOrphanedEchoes", c.CalculateOrphanedEchoes);
        profile.WriteBool(MiscSection, "ConvertShortAddressesToFull",
                          c.ConvertShortAddressesToFull);
        profile.WriteBool(MiscSection, "ConvertFullAddressesToShort",
                          c.ConvertFullAddressesToShort);
        profile.WriteInteger(MiscSection, "SquishConfigMaxStringLength",
                             c.SquishConfigMaxStringLength);
        profile.WriteBool(MiscSection, "AddBackupExtension", c.AddBackupExtension);
        profile.WriteString(MiscSection, "BackupExtension", c.BackupExtension);
        profile.Save(fileName, ops);
    } catch (const TIoError&) {
        host.ShowError("Unable to write to " + fileName);
        return false;
    } catch (const std::invalid_argument&) {
        // Callers see this failure just like an I/O error: the same message and false, not an
        // exception.
        host.ShowError("Unable to write to " + fileName);
        return false;
    }
    return true;
}
