// The round trip through both writers, in every mode the settings allow: read the node, mark
// every area changed, build the save previews and save both sets, read again, and compare.
//
// Properties:
// - every area means the same after the save: type, tag, path, base type, flags, keep numbers,
//   AKA, every node list in full form, group, description, the SqaFix flags, the words kept
//   unrecognised and the comments at the ends of the statements; the node's addresses stay;
// - every line that is no area statement stays, with its line end, in the same order;
// - a save writes what its preview showed; a file it changes keeps its old content as its
//   backup; no other file is left in the folder; a failed save leaves every file as it was;
// - saved once, the set is at rest: a second save would write the same bytes.
//
// What a node list means comes from reading the files with ConvertShortAddressesToFull on,
// whatever the settings: the reader then stores every node in the full form it stands for.
#include "fuzzutil.h"

#include "areas/addrutil.h"
#include "areas/nodes.h"
#include "areas/views.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "platform/codepage.h"
#include "platform/errors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

const std::vector<std::string> Files = {"squish.cfg", "sqafix.cfg", "areas.inc", "sqaecho.inc"};
const std::vector<std::string> SquishSet = {"squish.cfg", "areas.inc"};
const std::vector<std::string> SqaFixSet = {"sqafix.cfg", "sqaecho.inc"};

// Reads the node as the settings say; false when a file cannot be read (a missing include).
bool ReadNode(Datas& d, const TSettings& settings) {
    TFuzzHost host(d);
    try {
        ReadSquishConfig(d, settings, host);
        if (settings.SqaFixPresent) {
            ReadSqaFixConfig(d, settings, host);
        }
    } catch (const TIoError&) {
        return false;
    }
    ShowAll(d);
    return true;
}

// A description is its text: the double quotes that enclose it are no part of it.
std::string Unquoted(const std::string& s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// What one area means, from a reading with every node in full form.
struct TMeaning {
    int32_t AreaType = 0;
    std::string Name, Path, Aka;
    int32_t FidoFormat = 0, SquishBase = 0, StripPvt = 0, HideMsgs = 0, PassThru = 0;
    int32_t KeepMsgs = 0, SkipMsgs = 0, KeepDays = 0;
    TStringList Links, ReadOnly, Update, SeenBy, Passive;
    std::string Group, Desc, DescOem;
    int32_t Visible = 0, Rescan = 0, AccessLevel = 0;
    TStringList SquishExtra, SqaFixExtra;
    std::string SquishComment, SqaFixComment;
};

TMeaning MeaningOf(const TArea& a, bool parma, const TCodePages& pages) {
    TMeaning m;
    m.AreaType = a.AreaType;
    m.Name = a.Name;
    m.Path = a.Path;
    m.Aka = a.Flags.Aka;
    m.FidoFormat = a.Flags.FidoFormat;
    m.SquishBase = a.Flags.SquishBase;
    m.StripPvt = a.Flags.StripPvt;
    m.HideMsgs = a.Flags.HideMsgs;
    m.PassThru = a.Flags.PassThru;
    m.KeepMsgs = a.Flags.KeepMsgs;
    m.SkipMsgs = a.Flags.SkipMsgs;
    m.KeepDays = a.Flags.KeepDays;
    if (parma) {
        // Every read-only node stands among the links as well, and a link that is a read-only
        // node is written once, as "-x": the plain links are the others.
        const std::unordered_set<std::string> readOnly(a.ReadOnly.begin(), a.ReadOnly.end());
        for (const std::string& node : a.Links) {
            if (readOnly.count(node) == 0) {
                m.Links.push_back(node);
            }
        }
    } else {
        m.Links = NodeTexts(a.Links);
    }
    m.ReadOnly = NodeTexts(a.ReadOnly);
    m.Update = NodeTexts(a.Update);
    m.SeenBy = NodeTexts(a.SeenBy);
    m.Passive = NodeTexts(a.Passive);
    // A point 0 is the node itself: the full form of an address drops it, and so does the
    // short form of an address that has no full form (its area's primary address is none).
    for (TStringList* list : {&m.Links, &m.ReadOnly, &m.Update, &m.SeenBy, &m.Passive}) {
        for (std::string& node : *list) {
            if (IsWellFormedAddress(node)) {
                node = NormalAddress(node);
            }
        }
    }
    m.Group = a.Group;
    m.Desc = Unquoted(a.Desc);
    // The description's bytes as written (the reader holds them apart only where they differ
    // from the conversion of Desc).
    m.DescOem = Unquoted(DescForWriting(a, pages));
    m.Visible = a.Visible;
    m.Rescan = a.Rescan;
    m.AccessLevel = a.AccessLevel;
    m.SquishExtra = a.SquishExtra;
    m.SqaFixExtra = a.SqaFixExtra;
    m.SquishComment = a.SquishComment;
    m.SqaFixComment = a.SqaFixComment;
    return m;
}

std::string Shown(int32_t v) {
    return std::to_string(v);
}
std::string Shown(const std::string& s) {
    return "\"" + Escaped(s) + "\"";
}
std::string Shown(const TStringList& l) {
    return Escaped(l);
}

struct TDiff {
    template <class T> void operator()(const char* field, const T& a, const T& b) {
        if (Text.empty() && !(a == b)) {
            Text = std::string(field) + " was " + Shown(a) + ", became " + Shown(b);
        }
    }
    std::string Text;
};

std::string MeaningDifference(const TMeaning& a, const TMeaning& b) {
    TDiff d;
    d("AreaType", a.AreaType, b.AreaType);
    d("Name", a.Name, b.Name);
    d("Path", a.Path, b.Path);
    d("Aka", a.Aka, b.Aka);
    d("FidoFormat", a.FidoFormat, b.FidoFormat);
    d("SquishBase", a.SquishBase, b.SquishBase);
    d("StripPvt", a.StripPvt, b.StripPvt);
    d("HideMsgs", a.HideMsgs, b.HideMsgs);
    d("PassThru", a.PassThru, b.PassThru);
    d("KeepMsgs", a.KeepMsgs, b.KeepMsgs);
    d("SkipMsgs", a.SkipMsgs, b.SkipMsgs);
    d("KeepDays", a.KeepDays, b.KeepDays);
    d("Links", a.Links, b.Links);
    d("ReadOnly", a.ReadOnly, b.ReadOnly);
    d("Update", a.Update, b.Update);
    d("SeenBy", a.SeenBy, b.SeenBy);
    d("Passive", a.Passive, b.Passive);
    d("Group", a.Group, b.Group);
    d("Desc", a.Desc, b.Desc);
    d("Desc as in the file", a.DescOem, b.DescOem);
    d("Visible", a.Visible, b.Visible);
    d("Rescan", a.Rescan, b.Rescan);
    d("AccessLevel", a.AccessLevel, b.AccessLevel);
    d("SquishExtra", a.SquishExtra, b.SquishExtra);
    d("SqaFixExtra", a.SqaFixExtra, b.SqaFixExtra);
    d("SquishComment", a.SquishComment, b.SquishComment);
    d("SqaFixComment", a.SqaFixComment, b.SqaFixComment);
    return d.Text;
}

// The lines of a file that are no area statement of its configuration, each with its line end,
// told apart as the writers tell them apart.
std::vector<std::string> OtherLines(const std::string& text, bool squish) {
    std::vector<std::string> lines;
    TLineWords words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) {
            end = text.size();
        } else if (text[end] == '\r' && next < text.size() && text[next] == '\n') {
            ++next;
        }
        const std::string_view line(text.data() + start, end - start);
        bool statement = false;
        const std::string_view comments = squish ? ";" : "%;";
        if (!line.empty() && comments.find(line[0]) == std::string_view::npos) {
            const std::string_view head = line.substr(0, PrefixOfWords(line, 2));
            if (squish) {
                statement = SplitConfigLine(head, TLineCase::Squish, words) >= 1 &&
                            AreaTypeOf(words.Words[0]) >= 0;
            } else {
                statement = SplitConfigLine(head, TLineCase::SqaFix, words) >= 0 &&
                            words.Words[0] == "ECHOAREA";
            }
        }
        if (!statement) {
            lines.emplace_back(text, start, next - start);
        }
        start = next;
    }
    return lines;
}

std::map<std::string, std::string> FilesByName(const TFuzzInput& input) {
    std::map<std::string, std::string> files;
    for (const auto& [name, content] : input.Files) {
        files[name] = content;
    }
    return files;
}

class TRoundTrip {
public:
    explicit TRoundTrip(TFuzzInput& input)
        : Input(input), Settings(input.Settings), Dir(TWorkDir::Get()), Ops(Dir.Path()) {}

    void Run() {
        Dir.Place(Input);
        TSettings full = Settings;
        full.Config.ConvertShortAddressesToFull = true;

        Datas before;
        const bool readable = ReadNode(before, full);
        Datas work;
        if (ReadNode(work, Settings) != readable) {
            Broken("the node reads with one setting of ConvertShortAddressesToFull, not with "
                   "the other",
                   Input);
        }
        if (!readable) {
            return; // an include that is missing: nothing to save
        }
        for (const auto& area : work.AreaList) {
            area->Changed = 1;
        }
        const std::map<std::string, std::string> original = FilesByName(Input);

        if (!Save(work, true) || !Save(work, false)) {
            return;
        }

        Datas after;
        if (!ReadNode(after, full)) {
            Broken("the saved node cannot be read", Input);
        }
        CompareMeaning(before, after);
        CompareOtherLines(original);
        ExpectAtRest();
    }

private:
    // Saves one set after building its preview and checks what the save did to the folder.
    // False when the save failed (then nothing may have changed).
    bool Save(Datas& work, bool squish) {
        if (!squish && !Settings.SqaFixInUse()) {
            return true;
        }
        const auto filesBefore = Dir.Contents();
        TSavePreview preview;
        bool previewed = true;
        try {
            preview =
                squish ? PreviewSquishConfig(work, Settings) : PreviewSqaFixConfig(work, Settings);
        } catch (const TIoError&) {
            previewed = false;
        }
        TFuzzHost host(work);
        const TSaveResult result = squish ? SaveSquishConfig(work, Settings, host, &Ops)
                                          : SaveSqaFixConfig(work, Settings, host, &Ops);
        const std::string what = squish ? "the Squish save" : "the SqaFix save";
        if (!Ops.Violation.empty()) {
            Broken(what + " reached outside its folder: " + Ops.Violation, Input);
        }
        if (result == TSaveResult::NothingToSave && work.AreaList.empty()) {
            if (Dir.Contents() != filesBefore) {
                Broken(what + " had nothing to save and changed the folder", Input);
            }
            return true;
        }
        if (result == TSaveResult::Failed) {
            if (previewed) {
                Broken(what + " failed where its preview did not: " +
                           (host.Errors.empty() ? std::string() : host.Errors.front()),
                       Input);
            }
            if (Dir.Contents() != filesBefore) {
                Broken(what + " failed and changed the folder", Input);
            }
            return false;
        }
        if (!previewed) {
            Broken(what + " did not fail where its preview did", Input);
        }
        if (result != TSaveResult::Saved) {
            Broken(what + " did not save", Input);
        }
        for (const TSaveRefusal& r : preview.Refusals) {
            Refused.insert(r.Tag);
        }
        CheckFolder(what, preview, filesBefore);
        return true;
    }

    // The name in the folder of a file of the set. The system takes a name only up to a zero
    // byte, so an INCLUDE name with one opens the file its bytes before it name.
    std::string FileOf(const TCfgFiles::TOutput& out) const {
        const std::string name = out.FileName.substr(Dir.Path().size() + 1);
        return name.substr(0, name.find('\0'));
    }

    // The folder after a save: each file of the set as its preview showed it, a changed file's
    // backup holding its old content, nothing else new.
    void CheckFolder(const std::string& what, const TSavePreview& preview,
                     const std::vector<std::pair<std::string, std::string>>& filesBefore) {
        const auto now = Dir.Contents();
        std::map<std::string, std::string> files(now.begin(), now.end());
        std::set<std::string> expected;
        for (const auto& [name, content] : filesBefore) {
            expected.insert(name);
        }
        for (const TCfgFiles::TOutput& out : preview.Outputs) {
            const std::string name = FileOf(out);
            if (files[name] != out.NewContent) {
                Broken(what + " wrote " + name + " otherwise than its preview showed", Input);
            }
            const std::string backup = TCfgFiles::BackupName(
                name, Settings.Config.AddBackupExtension ? 0 : 1, Settings.Config.BackupExtension);
            expected.insert(backup);
            if (out.NewContent != out.OldContent) {
                if (files.count(backup) == 0 || files[backup] != out.OldContent) {
                    Broken(what + " changed " + name + " without keeping its old content in " +
                               backup,
                           Input);
                }
            } else if (files.count(backup) != 0 && files[backup] != out.OldContent) {
                // A file left as it was may keep the backup of its last real change.
                const auto old = std::find_if(filesBefore.begin(), filesBefore.end(),
                                              [&](const auto& f) { return f.first == backup; });
                if (old == filesBefore.end() || old->second != files[backup]) {
                    Broken(what + " left " + name + " as it was but changed its backup " + backup,
                           Input);
                }
            }
        }
        for (const auto& [name, content] : now) {
            if (expected.count(name) == 0) {
                Broken(what + " left the file " + name + " in the folder", Input);
            }
        }
    }

    void CompareMeaning(const Datas& before, const Datas& after) {
        if (before.AreaList.size() != after.AreaList.size()) {
            Broken("the node had " + std::to_string(before.AreaList.size()) +
                       " areas before the save and " + std::to_string(after.AreaList.size()) +
                       " after it",
                   Input);
        }
        if (before.MainAddress != after.MainAddress || before.AddressList != after.AddressList) {
            Broken("the node's addresses changed", Input);
        }
        const bool parma = Settings.Config.ParmaTosserCompatible;
        const TCodePages pages(Settings.OemCodePage, Settings.AnsiCodePage);
        for (size_t i = 0; i < before.AreaList.size(); ++i) {
            const TArea& a = *before.AreaList[i];
            const std::string difference = MeaningDifference(
                MeaningOf(a, parma, pages), MeaningOf(*after.AreaList[i], parma, pages));
            if (!difference.empty()) {
                Broken("area " + std::to_string(i + 1) + " (\"" + Escaped(a.Name) + "\"" +
                           (Refused.count(a.Name) ? ", refused by a writer" : "") +
                           ") means something else after the save: " + difference,
                       Input);
            }
        }
    }

    void CompareOtherLines(const std::map<std::string, std::string>& original) {
        const auto now = Dir.Contents();
        const std::map<std::string, std::string> files(now.begin(), now.end());
        for (const auto& [name, content] : original) {
            const bool squish =
                std::find(SquishSet.begin(), SquishSet.end(), name) != SquishSet.end();
            if (!squish && !Settings.SqaFixInUse()) {
                if (files.at(name) != content) {
                    Broken(name + " changed, though no save of its set was made", Input);
                }
                continue;
            }
            if (OtherLines(files.at(name), squish) != OtherLines(content, squish)) {
                Broken("a line of " + name + " that is no area statement changed", Input);
            }
        }
    }

    // Read again and every area marked changed, the saved node gives the same bytes.
    void ExpectAtRest() {
        Datas again;
        if (!ReadNode(again, Settings)) {
            Broken("the saved node cannot be read with the settings", Input);
        }
        if (again.AreaList.empty()) {
            return; // nothing was saved
        }
        for (const auto& area : again.AreaList) {
            area->Changed = 1;
        }
        std::vector<TCfgFiles::TOutput> outputs;
        try {
            outputs = PreviewSquishConfig(again, Settings).Outputs;
            if (Settings.SqaFixInUse()) {
                for (TCfgFiles::TOutput& out : PreviewSqaFixConfig(again, Settings).Outputs) {
                    outputs.push_back(std::move(out));
                }
            }
        } catch (const TIoError& e) {
            Broken(std::string("saved once, the node cannot be saved again: ") + e.what(), Input);
        }
        for (const TCfgFiles::TOutput& out : outputs) {
            if (out.NewContent != out.OldContent) {
                Broken("saved once, " + FileOf(out) + " would change again on the next save",
                       Input);
            }
        }
    }

    TFuzzInput& Input;
    const TSettings& Settings;
    TWorkDir& Dir;
    TFolderFileOps Ops;
    std::set<std::string> Refused; // tags of the areas a writer refused
};

} // namespace

static int TestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input = DecodeInput(data, size, Files);
    if (!IncludesStayInFolder(input, SquishSet, SqaFixSet)) {
        return -1;
    }
    if (input.SquishAreasForSqaFixTags) {
        AddSquishAreasForSqaFixTags(input, SqaFixSet);
    }
    TRoundTrip(input).Run();
    return 0;
}

// Every input is read on its own: the node words of one are forgotten before the next, so that
// millions of inputs do not fill the table of words.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int result = TestOneInput(data, size);
    ForgetNodeWords();
    return result;
}
