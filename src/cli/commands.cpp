#include "cli/commands.h"

#include "areas/datas.h"
#include "areas/nodes.h"
#include "areas/views.h"
#include "cli/listing.h"
#include "cli/options.h"
#include "cli/terminal.h"
#include "config/cfgfiles.h"
#include "config/check.h"
#include "config/diff.h"
#include "config/savecheck.h"
#include "config/sqafix.h"
#include "config/sqafixsave.h"
#include "config/squish.h"
#include "config/squishsave.h"
#include "edits/echolist.h"
#include "edits/flags.h"
#include "edits/links.h"
#include "edits/newarea.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"
#include "settings/location.h"
#include "settings/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// A configuration or input/output error: exit code 2, nothing written.
class TConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

size_t CountOf(std::string_view text, char c) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// Converts a UTF-8 text of the command line to a code page; a character the page lacks
// would turn into "?" (a wildcard in a mask), so it is refused.
std::string ToPage(const std::string& option, const std::string& utf8, bool ansi,
                   const TCodePages& pages, const TSettings& settings) {
    std::string text = ansi ? pages.Utf8ToAnsi(utf8) : pages.Utf8ToOem(utf8);
    if (CountOf(text, '?') != CountOf(utf8, '?')) {
        throw TUsageError(option + ": '" + utf8 + "' holds characters the " +
                          (ansi ? "ANSI code page " + settings.AnsiCodePage
                                : "OEM code page " + settings.OemCodePage) +
                          " lacks");
    }
    return text;
}

// A passive link is written only to a SqaFix configuration, or with "-y" in ParmaTosser
// mode; anywhere else it would vanish from both files.
void NeedPassiveLinks(const std::string& option, const TSettings& settings) {
    if (!settings.SqaFixInUse() && !settings.Config.ParmaTosserCompatible) {
        throw TUsageError(option + ": a passive link would be written nowhere (no SqaFix "
                                   "configuration in use, and not in ParmaTosser mode)");
    }
}

void NeedSqaFix(const std::string& option, const TSettings& settings) {
    if (!settings.SqaFixPresent) {
        throw TUsageError(option + " needs SqaFix in use (SqaFixPresent is off; --sqafix FILE "
                                   "switches it on)");
    }
}

TMask BuildMask(const TSelectionArgs& s, const TCodePages& pages, const TSettings& settings) {
    TMask m;
    auto text = [&](const char* option, const std::optional<std::string>& v, TStringMask& target,
                    bool ansi, bool sqaFixOnly) {
        if (v) {
            if (sqaFixOnly) {
                NeedSqaFix(option, settings);
            }
            target = TextCriterion(ToPage(option, *v, ansi, pages, settings));
        }
    };
    auto count = [&](const char* option, const std::optional<TCountArg>& v, TCountMask& target,
                     bool sqaFixOnly) {
        if (v) {
            if (sqaFixOnly) {
                NeedSqaFix(option, settings);
            }
            target = CountCriterion(v->Op, v->Value);
        }
    };
    auto flag = [&](const char* option, const std::optional<bool>& v, TFlagMask& target,
                    bool sqaFixOnly) {
        if (v) {
            if (sqaFixOnly) {
                NeedSqaFix(option, settings);
            }
            target = FlagCriterion(*v);
        }
    };
    text("--name", s.Name, m.NameMask, false, false);
    if (s.Type) {
        m.TypeMask = TypeCriterion(*s.Type);
    }
    text("--aka", s.Aka, m.AkaMask, false, false);
    text("--group", s.Group, m.GroupMask, false, true);
    text("--desc", s.Desc, m.DescMask, true, true);
    count("--links", s.Links, m.LinksCount, false);
    text("--find-link", s.FindLink, m.LinksFind, false, false);
    count("--read-only", s.ReadOnly, m.ReadOnlyCount, false);
    text("--find-read-only", s.FindReadOnly, m.ReadOnlyFind, false, false);
    count("--seen-by", s.SeenBy, m.SeenByCount, false);
    text("--find-seen-by", s.FindSeenBy, m.SeenByFind, false, false);
    count("--update", s.Update, m.UpdateCount, false);
    text("--find-update", s.FindUpdate, m.UpdateFind, false, false);
    count("--passive", s.Passive, m.PassiveCount, true);
    text("--find-passive", s.FindPassive, m.PassiveFind, false, true);
    flag("--pass-thru", s.PassThru, m.PassThruMask, false);
    flag("--hide", s.Hide, m.HideMsgsMask, false);
    flag("--strip", s.Strip, m.StripPvtMask, false);
    flag("--visible", s.Visible, m.VisibleMask, true);
    flag("--rescan", s.Rescan, m.RescanMask, true);
    flag("--orphan", s.Orphan, m.OrphanMask, false);
    count("--keep-msgs", s.KeepMsgs, m.KeepMsgsMask, false);
    count("--keep-days", s.KeepDays, m.KeepDaysMask, false);
    count("--skip-msgs", s.SkipMsgs, m.SkipMsgsMask, false);
    count("--access", s.Access, m.AccessLevelMask, true);
    return m;
}

TChoiceValue Choice(const std::optional<bool>& v) {
    TChoiceValue c;
    if (v) {
        c.Checked = true;
        c.Choice = *v ? TFlagChoice::On : TFlagChoice::Off;
    }
    return c;
}

TChoiceValue Choice(const std::optional<TTriState>& v) {
    TChoiceValue c;
    if (v) {
        c.Checked = true;
        c.Choice = *v == TTriState::On    ? TFlagChoice::On
                   : *v == TTriState::Off ? TFlagChoice::Off
                                          : TFlagChoice::None;
    }
    return c;
}

TTextValue Number(const std::optional<int32_t>& v) {
    TTextValue t;
    if (v) {
        t.Checked = true;
        t.Text = std::to_string(*v);
    }
    return t;
}

// A description as the configurations hold it: in double quotes. Quotes are added when not
// given; an empty text removes the description.
std::string QuotedDesc(const std::string& desc) {
    if (desc.empty()) {
        return desc;
    }
    const bool quoted = desc.size() >= 2 && desc.front() == '"' && desc.back() == '"';
    const std::string inner = quoted ? desc.substr(1, desc.size() - 2) : desc;
    if (inner.find('"') != std::string::npos) {
        throw TUsageError("--desc: a description cannot hold a double quote of its own");
    }
    if (inner.find_first_of("\r\n") != std::string::npos) {
        throw TUsageError("--desc: a description cannot hold a line break");
    }
    return "\"" + inner + "\"";
}

// The Set Flags values of the command line, checked before any area is touched (the address
// needs the configuration read: see CheckAka).
TSetFlagsValues BuildSetValues(const TSetArgs& s, const TCodePages& pages,
                               const TSettings& settings) {
    TSetFlagsValues v;
    if (s.Aka) {
        v.Aka = TTextValue{true, ToPage("--aka", *s.Aka, false, pages, settings)};
    }
    if (s.Group) {
        NeedSqaFix("--group", settings);
        v.Group = TTextValue{true, ToPage("--group", *s.Group, false, pages, settings)};
    }
    if (s.Desc) {
        NeedSqaFix("--desc", settings);
        v.Desc = TTextValue{true, QuotedDesc(ToPage("--desc", *s.Desc, true, pages, settings))};
    }
    v.PassThru = Choice(s.PassThru);
    v.HideMsgs = Choice(s.Hide);
    v.StripMsgs = Choice(s.Strip);
    const std::pair<const char*, const std::optional<int32_t>*> keeps[] = {
        {"--keep-msgs", &s.KeepMsgs}, {"--keep-days", &s.KeepDays}, {"--skip-msgs", &s.SkipMsgs}};
    for (const auto& [name, value] : keeps) {
        if (*value && **value < -1) {
            throw TUsageError(std::string(name) + ": " + std::to_string(**value) +
                              " is below -1 (-1 removes the number)");
        }
    }
    if (s.SkipMsgs && !s.KeepMsgs) {
        throw TUsageError("--skip-msgs is set only together with --keep-msgs");
    }
    v.KeepMsgs = Number(s.KeepMsgs);
    v.KeepDays = Number(s.KeepDays);
    v.SkipMsgs = Number(s.SkipMsgs);
    if (s.Access) {
        NeedSqaFix("--access", settings);
        if (*s.Access < 0) {
            throw TUsageError("--access: " + std::to_string(*s.Access) + " is below 0");
        }
    }
    v.Access = Number(s.Access);
    if (s.Visible) {
        NeedSqaFix("--visible", settings);
    }
    if (s.Rescan) {
        NeedSqaFix("--rescan", settings);
    }
    v.Visible = Choice(s.Visible);
    v.Rescan = Choice(s.Rescan);
    if (!v.AnyChecked()) {
        throw TUsageError("set: no value to set (see \"morvane-cli set --help\")");
    }
    const std::string problem = CheckFlagsValues(v, settings);
    if (!problem.empty()) {
        throw TUsageError("set: " + problem);
    }
    return v;
}

// The area's address must be one the node has: the tosser knows no other. Without ADDRESS
// statements it must at least be a full address.
void CheckAka(const TSetFlagsValues& v, const Datas& d) {
    if (!v.Aka.Checked) {
        return;
    }
    if (d.AddressList.empty()) {
        const std::string problem = AddressProblem(v.Aka.Text, true);
        if (!problem.empty()) {
            throw TUsageError("--aka: " + problem);
        }
        return;
    }
    if (std::find(d.AddressList.begin(), d.AddressList.end(), v.Aka.Text) == d.AddressList.end()) {
        std::string known;
        for (const std::string& a : d.AddressList) {
            known += (known.empty() ? "" : ", ") + a;
        }
        throw TUsageError("--aka: '" + v.Aka.Text + "' is not one of this node's addresses (" +
                          known + ")");
    }
}

TCheckState Item(const std::optional<bool>& v) {
    if (!v) {
        return TCheckState::Grayed;
    }
    return *v ? TCheckState::Checked : TCheckState::Unchecked;
}

TGroupLinkParams BuildLinkParams(const TCliOptions& o, const TCodePages& pages,
                                 const TSettings& settings) {
    TGroupLinkParams p;
    if (o.LinkText.empty()) {
        throw TUsageError("link: you must enter link or link mask");
    }
    const char* what = o.Command == TCommand::LinkAdd ? "ADDR" : "MASK";
    p.Text = ToPage(what, o.LinkText, false, pages, settings);
    auto flag = [](bool on) { return on ? TCheckState::Checked : TCheckState::Grayed; };
    switch (o.Command) {
    case TCommand::LinkAdd:
        if (const std::string problem = AddressProblem(o.LinkText, true); !problem.empty()) {
            throw TUsageError("link add: " + problem);
        }
        if (o.AddPassive) {
            NeedPassiveLinks("link add --passive", settings);
        }
        p.Op = TGroupLinkOp::Add;
        p.Items = {flag(o.AddPassive), flag(o.AddReadOnly), flag(o.AddUpdate), flag(o.AddSeenBy)};
        break;
    case TCommand::LinkDelete:
        p.Op = TGroupLinkOp::Delete;
        break;
    default:
        if (!o.StatusPassive && !o.StatusReadOnly && !o.StatusUpdate && !o.StatusSeenBy) {
            throw TUsageError("link status: give at least one of --passive, --read-only, "
                              "--update, --seen-by");
        }
        if (o.StatusPassive.value_or(false)) {
            NeedPassiveLinks("link status --passive on", settings);
        }
        p.Op = TGroupLinkOp::ChangeStatus;
        p.OnlyWhereMarksChange = true; // a status already set changes no area
        p.Items = {Item(o.StatusPassive), Item(o.StatusReadOnly), Item(o.StatusUpdate),
                   Item(o.StatusSeenBy)};
        break;
    }
    return p;
}

// A scheme file beside the settings file, when it is there.
void LoadSchemeIfPresent(TScheme& scheme, const std::string& fileName) {
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        return;
    }
    for (const TNotice& n : LoadSchemeFile(scheme, fileName)) {
        std::cerr << "morvane-cli: warning: " << n.FileName << ":" << n.Line << ": " << n.Text
                  << '\n';
    }
}

std::vector<uint8_t> Codes(const TStringList& tags) {
    TScheme scheme;
    BuildTagCodes(scheme, tags);
    return scheme.Codes;
}

// Everything one run holds.
class TRun {
public:
    explicit TRun(TCliOptions options) : O(std::move(options)), Host(D, O.Yes, StdinIsTerminal()) {}

    // The command writes no configuration file: its output is all it does.
    bool OnlyReports() const {
        return O.DryRun || O.Command == TCommand::List || O.Command == TCommand::Check;
    }

    int Execute() {
        LoadSettingsFile();
        Pages = std::make_unique<TCodePages>(Settings.OemCodePage, Settings.AnsiCodePage);
        // Everything the command line says is checked before a configuration is read.
        const TMask mask = BuildMask(O.Selection, *Pages, Settings);
        std::optional<TSetFlagsValues> setValues;
        std::optional<TGroupLinkParams> linkParams;
        if (O.Command == TCommand::Set) {
            setValues = BuildSetValues(O.Set, *Pages, Settings);
        } else if (O.Command == TCommand::LinkAdd || O.Command == TCommand::LinkDelete ||
                   O.Command == TCommand::LinkStatus) {
            linkParams = BuildLinkParams(O, *Pages, Settings);
        }

        ReadConfigurations();
        if (O.Command == TCommand::Check) {
            return Check();
        }
        PrintNotices();
        switch (O.Command) {
        case TCommand::AreaAdd:
            return AreaAdd();
        case TCommand::AreaDelete:
            return AreaDelete();
        case TCommand::AreaImport:
            return AreaImport();
        default:
            break;
        }
        SelectAreas(mask);
        if (O.Command != TCommand::List &&
            std::none_of(D.ViewList.begin(), D.ViewList.end(),
                         [](const TArea* a) { return a->Marked != 0; })) {
            std::cerr << "morvane-cli: no area selected: the selection criteria match no area; "
                         "nothing changed, nothing written\n";
            return ExitNothingSelected;
        }
        if (O.Command == TCommand::List) {
            return List();
        }
        // An area the operation leaves with the values it had is not changed by it.
        if (O.Command == TCommand::Set) {
            // The values the operation can change are kept for every marked area to tell.
            TValuesBefore before(FlagEditValues, D.ViewList);
            CheckAka(*setValues, D);
            const TEditResult r = ApplySetFlags(D, Settings, *setValues, true, 0);
            if (!r.Ok()) {
                throw TUsageError("set: " + r.Error);
            }
            before.RestoreUnchanged();
        } else {
            // The core compares links by meaning and stores the short node words of the
            // areas it changes in full form; it compares each area's lists with what they
            // were as it goes.
            linkParams->SameListsStayUnchanged = true;
            const TEditResult r = ApplyGroupLinks(D, Settings, *linkParams);
            if (!r.Ok()) {
                throw TUsageError("link: " + r.Error);
            }
        }
        return SaveAll();
    }

private:
    void LoadSettingsFile() {
        Where = FindSettings(O.SettingsFile, ProcessUserFolders());
        const std::string& file = Where.File;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            if (Where.Origin == TSettingsOrigin::Given) {
                throw TConfigError(file + ": settings file not found");
            }
            throw TConfigError("no settings file: neither ./mvsetup.ini nor " + file +
                               " exists (start morvane once to write one, or give "
                               "--settings FILE)");
        }
        try {
            if (!LoadSettings(Settings, Host, file)) {
                throw TConfigError(file + ": settings file not found");
            }
        } catch (const TProgramEnd&) {
            // The reason has been shown; say where it stands.
            throw TConfigError(file + ": the settings cannot be used");
        }
        if (O.SquishFile) {
            Settings.Config.SquishConfig = *O.SquishFile;
        }
        if (O.SqaFixFile) {
            Settings.Config.SqaFixConfig = *O.SqaFixFile;
            Settings.SqaFixPresent = true;
        }
        if (O.NoSqaFix) {
            Settings.SqaFixPresent = false;
        }
        if (Settings.Config.SquishConfig.empty()) {
            throw TConfigError(file +
                               ": no Squish configuration named (SquishConfig in [Files], or "
                               "--squish FILE)");
        }
        if (Settings.SqaFixPresent && Settings.Config.SqaFixConfig.empty() &&
            !Settings.Config.ParmaTosserCompatible) {
            throw TConfigError(file + ": SqaFix is in use but no SqaFix configuration is named "
                                      "(SqaFixConfig in [Files], or --sqafix FILE)");
        }
    }

    void ReadConfigurations() {
        ReadSquishConfig(D, Settings, Host);
        if (Settings.SqaFixPresent) {
            ReadSqaFixConfig(D, Settings, Host);
        }
        ::ShowAll(D);
        UpdateOrphans(D, Settings);
    }

    // Marks the areas the mask selects. Node words are matched in full form, as the tosser
    // reads them: "--find-link 2:5020/11" finds a link written "11" after 2:5020/10.
    void SelectAreas(const TMask& mask) {
        const TNodeContext nodes = NodeContext(D, Settings);
        ApplyMask(D, mask, TMaskAction::Mark, &nodes);
    }

    void PrintNotices() const {
        for (const TNotice& n : D.Notices) {
            std::cerr << "morvane-cli: warning: "
                      << FindingLine(TFinding{n.FileName, n.Line, n.Text, {}}) << '\n';
        }
    }

    int List() {
        const std::string viewFile = Where.Beside(ViewSchemeFileName);
        LoadSchemeIfPresent(D.SortScheme, Where.Beside(SortSchemeFileName));
        LoadSchemeIfPresent(D.ViewScheme, viewFile);
        const TStringList sort = O.Sort ? *O.Sort : D.SortScheme.Order;
        BuildTagCodes(D.SortScheme, sort);
        TStringList view = O.Columns ? *O.Columns : D.ViewScheme.Order;
        if (view.empty()) {
            view = BuiltInViewOrder();
        }
        std::vector<uint8_t> columns;
        for (const std::string& tag : view) {
            if (TagCode(tag) == tcNone) {
                std::cerr << "morvane-cli: warning: " << viewFile << ": '" << tag
                          << "' is no column tag; the column is left out\n";
            } else {
                columns.push_back(TagCode(tag));
            }
        }
        if (columns.empty()) {
            columns = Codes(BuiltInViewOrder());
        }
        SortViewList(D);
        WriteList(std::cout, D, Settings, *Pages, columns, O.Format);
        return ExitDone;
    }

    int Check() {
        const std::vector<TFinding> findings = CheckConfiguration(D, Settings);
        for (const TFinding& f : findings) {
            std::cout << FindingLine(f) << '\n';
        }
        return findings.empty() ? ExitDone : ExitFindings;
    }

    static size_t ChangedCount(const Datas& d) { return ChangedAreaCount(d); }

    // A text of the command line in the OEM code page (the ANSI page for a description).
    std::string Oem(const std::string& option, const std::optional<std::string>& text) const {
        return text ? ToPage(option, *text, false, *Pages, Settings) : std::string();
    }

    // The path template of the command line, else of the settings.
    std::string PathTemplate(const std::optional<std::string>& given, const char* option) const {
        if (given) {
            return Oem(option, given);
        }
        if (Settings.Config.AreaPathTemplate.empty()) {
            throw TUsageError(std::string(option) +
                              " is needed: the settings hold no AreaPathTemplate");
        }
        return Settings.Config.AreaPathTemplate;
    }

    TStringList Links() const {
        TStringList links;
        for (const std::string& link : O.Area.Links) {
            links.push_back(ToPage("--link", link, false, *Pages, Settings));
        }
        return links;
    }

    int AreaAdd() {
        const TAreaArgs& a = O.Area;
        TNewAreaParams p;
        p.AreaType = a.Type;
        p.Tag = ToPage("TAG", a.Tags.at(0), false, *Pages, Settings);
        if (a.Path) {
            p.Path = Oem("--path", a.Path);
        } else {
            const std::string tmpl = PathTemplate(std::nullopt, "--path");
            const std::string problem = PathTemplateProblem(tmpl);
            if (!problem.empty()) {
                throw TUsageError("--path is needed: " + problem);
            }
            p.Path = ExpandPathTemplate(tmpl, p.Tag);
        }
        p.OptionWords = Oem("--flags", a.Flags);
        p.Links = Links();
        p.Group = Oem("--group", a.Group);
        if (a.Desc) {
            p.Desc = ToPage("--desc", *a.Desc, true, *Pages, Settings);
        }
        p.File = a.File.value_or(std::string());
        const TAddAreaResult r = AddNewArea(D, Settings, p, SquishSetFiles(Settings));
        if (!r.Error.empty()) {
            throw TUsageError("area add: " + r.Error);
        }
        std::cout << "new area " << Pages->OemToUtf8(r.Area->Name) << " ("
                  << Pages->OemToUtf8(r.Area->Path) << ") at the end of " << r.Area->NewFile
                  << '\n';
        return SaveAll();
    }

    int AreaDelete() {
        // The areas of each tag, letter case ignored, in table order.
        std::unordered_map<std::string_view, std::vector<TArea*>, TTagHash, TTagEqual> byTag;
        byTag.reserve(D.AreaList.size());
        for (const auto& area : D.AreaList) {
            byTag[area->Name].push_back(area.get());
        }
        std::vector<TArea*> areas;
        std::unordered_set<const TArea*> taken;
        for (const std::string& tag : O.Area.Tags) {
            auto found = byTag.find(ToPage("TAG", tag, false, *Pages, Settings));
            if (found == byTag.end()) {
                throw TUsageError("area delete: there is no area " + tag);
            }
            for (TArea* area : found->second) {
                if (taken.insert(area).second) {
                    areas.push_back(area);
                }
            }
        }
        std::vector<std::string> shown;
        for (const TArea* area : areas) {
            shown.push_back("area " + Pages->OemToUtf8(area->Name) + " deleted (message base " +
                            Pages->OemToUtf8(area->Path) + ")");
        }
        const TEditResult r = DeleteAreas(D, Settings, areas);
        if (!r.Ok()) {
            throw TUsageError("area delete: " + r.Error);
        }
        for (const std::string& line : shown) {
            std::cout << line << '\n';
        }
        std::cout << "The message bases on disk are not touched.\n";
        return SaveAll();
    }

    int AreaImport() {
        const TAreaArgs& a = O.Area;
        TImportParams p;
        p.PathTemplate = PathTemplate(a.PathTemplate, "--path-template");
        p.Links = Links();
        p.Group = Oem("--group", a.Group);
        p.OptionWords = Oem("--flags", a.Flags);
        p.File = a.File.value_or(std::string());
        p.UpdateDesc = a.UpdateDesc;
        const TEchoList list = ReadEchoList(a.ListFile);
        const TImportResult r = ImportEchoList(D, Settings, list, p, SquishSetFiles(Settings));
        if (!r.Error.empty()) {
            throw TUsageError("area import: " + Pages->OemToUtf8(r.Error));
        }
        for (const std::string& note : r.Notes) {
            std::cerr << "morvane-cli: note: " << Pages->OemToUtf8(note) << '\n';
        }
        std::cout << r.Summary() << '\n';
        return SaveAll();
    }

    static std::string AreasText(size_t n) {
        return std::to_string(n) + (n == 1 ? " area changed" : " areas changed");
    }

    std::string BackupOf(const std::string& file) const {
        return TCfgFiles::BackupName(file, Settings.Config.AddBackupExtension ? 0 : 1,
                                     Settings.Config.BackupExtension);
    }

    // "Save All": the Squish configuration, then the SqaFix configuration when in use.
    int SaveAll() {
        const size_t changed = ChangedCount(D);
        if (changed == 0) {
            std::cout << AreasText(0) << '\n';
            return ExitDone;
        }
        // Outside ParmaTosser mode a Squish statement keeps no passive link, group or
        // description: they survive a save only in a SqaFix statement of the area. A changed
        // area that would lose them stops the save before anything is written.
        // The previews read every file first: a file that cannot be read, or a statement that
        // cannot be written as held, stops the run before anything is written.
        // A dry run without --diff names the files that would change and needs no new content.
        const TPreviewKind kind =
            O.DryRun && !O.Diff ? TPreviewKind::CompareOnly : TPreviewKind::Full;
        TSaveAllCheck check = CheckAndPreviewSaveAll(D, Settings, kind);
        for (const TSaveLoss& loss : check.Losses) {
            std::cerr << "morvane-cli: " << FindingLine(loss.Finding()) << SaveLossReason << '\n';
        }
        if (!check.Losses.empty()) {
            throw TConfigError("nothing written: the areas above would lose what they hold");
        }
        const std::vector<TSetPreview> previews = std::move(check.Sets);
        bool refused = false;
        for (const TSetPreview& set : previews) {
            for (const TSaveRefusal& r : set.Preview.Refusals) {
                std::cerr << "morvane-cli: " << RefusalLine(r) << '\n';
                refused = true;
            }
        }
        if (refused) {
            throw TConfigError("nothing written: the areas above cannot be saved as they are");
        }
        // The diff is of the files a save rewrites: before a question on the terminal, so that
        // the answer can rest on it; else only for the sets that were written.
        const bool asking = !O.Yes && !O.DryRun && StdinIsTerminal();
        if (O.Diff && (O.DryRun || asking)) {
            std::cout << SaveAllDiff(previews);
        }
        if (O.DryRun) {
            for (const TSetPreview& set : previews) {
                for (const TCfgFiles::TOutput& out : set.Preview.Outputs) {
                    if (out.Rewritten()) {
                        std::cout << "would write " << out.FileName << " (backup "
                                  << BackupOf(out.FileName) << ")\n";
                    }
                }
            }
            std::cout << AreasText(changed) << " (dry run: nothing written)\n";
            return ExitDone;
        }

        std::vector<TSaveResult> results;
        results.push_back(SaveSquishConfig(D, Settings, Host));
        // A failed Squish save ends "Save All": the SqaFix set is not written without it.
        if (Settings.SqaFixInUse() && results[0] != TSaveResult::Failed) {
            results.push_back(SaveSqaFixConfig(D, Settings, Host));
        }
        if (Host.Refused) {
            // No terminal to ask on: neither question was put, nothing is written.
            std::cerr << "morvane-cli: nothing written (" << AreasText(changed)
                      << " in memory): standard input is no terminal to ask on; pass --yes to "
                         "save\n";
            return ExitNotWritten;
        }
        if (O.Diff && !asking) {
            for (size_t i = 0; i < results.size(); ++i) {
                if (results[i] == TSaveResult::Saved) {
                    std::cout << DiffOutputs(previews[i].Preview.Outputs);
                }
            }
        }
        bool failed = false, notWritten = false, written = false;
        for (size_t i = 0; i < results.size(); ++i) {
            if (results[i] == TSaveResult::Saved) {
                written = true;
                for (const TCfgFiles::TOutput& out : previews[i].Preview.Outputs) {
                    if (out.Rewritten()) {
                        std::cout << "wrote " << out.FileName << " (backup "
                                  << BackupOf(out.FileName) << ")\n";
                    }
                }
            } else if (results[i] == TSaveResult::Failed) {
                failed = true; // the save has said so, with the file and the reason
            } else if (results[i] == TSaveResult::Declined) {
                notWritten = true;
                std::cerr << "morvane-cli: " << previews[i].What << " not written (answered No)\n";
            }
        }
        if (written) {
            std::cout << AreasText(changed) << '\n';
        }
        if (failed) {
            return ExitConfig;
        }
        return notWritten ? ExitNotWritten : ExitDone;
    }

    TCliOptions O;
    TSettings Settings;
    TSettingsLocation Where; // the settings file in use and the folder of its scheme files
    Datas D;
    TTerminalHost Host;
    std::unique_ptr<TCodePages> Pages;
};

// The last run of the tool, kept until the process ends (see RunCli). Volatile: a store
// nothing reads would be left out, and the run would then count as a leak.
TRun* volatile RunLeftForExit = nullptr;

} // namespace

int RunCli(int argc, char** argv) {
    try {
        TParseResult parsed = ParseCommandLine(argc, argv);
        if (!parsed.Options) {
            return parsed.ExitCode;
        }
        auto owned = std::make_unique<TRun>(std::move(*parsed.Options));
        TRun& run = *owned;
        const int code = run.Execute();
        // The table is left for the system to take back at exit: freeing every area and node
        // list one by one costs more than a listing's output. Held here, it is no leak.
        RunLeftForExit = owned.release();
        // Output that did not reach its file (a full disk, a closed pipe) is a failure of a
        // command whose output is all it does; after a save it is reported, the save stands.
        std::cout.flush();
        if (!std::cout) {
            const int error = errno;
            std::cerr << "morvane-cli: the output could not be written"
                      << (error != 0 ? std::string(": ") + std::strerror(error) : std::string())
                      << (run.OnlyReports() ? "\n"
                                            : "; the configurations were saved as reported\n");
            return run.OnlyReports() ? ExitConfig : code;
        }
        return code;
    } catch (const TUsageError& e) {
        std::cerr << "morvane-cli: " << e.what() << "\nRun with --help for more information.\n";
        return ExitUsage;
    } catch (const TConfigError& e) {
        std::cerr << "morvane-cli: " << e.what() << '\n';
        return ExitConfig;
    } catch (const TIoError& e) {
        std::cerr << "morvane-cli: " << e.FileName << ": " << e.Reason << '\n';
        return ExitConfig;
    } catch (const TProgramEnd&) {
        // The reader has shown its message already.
        return ExitConfig;
    } catch (const std::exception& e) {
        // A code page setting no conversion can be built for, or the system out of resources.
        std::cerr << "morvane-cli: " << e.what() << '\n';
        return ExitConfig;
    }
}
