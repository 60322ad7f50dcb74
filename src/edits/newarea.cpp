/*
 * Decides whether a new message area may be added or marked areas deleted, and carries out both
 * changes on the loaded area lists. A checker is built over the present areas, turns the given
 * parameters into a filled area record or an error text, and leaves the lists alone; appending is
 * a separate step that relies on a passed check. Deletion likewise checks the whole set first and
 * then changes the lists. Errors travel as strings, where empty means success. The pending marks
 * set on adding are what deletion later reads to tell an area with written statements from one
 * without.
 */
#include "edits/newarea.h"

#include "areas/addrutil.h"
#include "areas/nodes.h"
#include "config/cfgfiles.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "settings/settings.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace {

// The tosser's parser takes at most 63 characters a word.
constexpr size_t MaxWordLength = 63;

const char* TypeName(uint8_t type) {
    switch (type) {
    case atNetArea:
        return "NetArea";
    case atBadArea:
        return "BadArea";
    case atDupeArea:
        return "DupeArea";
    default:
        return "EchoArea";
    }
}

// Why a character cannot stand in a word that both readers read back as itself, or nullptr.
const char* CharTrouble(char c) {
    if (c == ' ' || c == '\t') {
        return "holds a blank";
    }
    if (c == '"') {
        return "holds a double quote";
    }
    if (c == ';') {
        return "holds a ';', where the tosser's comment begins";
    }
    // A plain char may be signed, so bytes from 128 up would compare as negative and count as
    // control characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
        return "holds a control character";
    }
    return nullptr;
}

// Why word cannot be written as one word of a statement that reads back as itself (empty
// when it can). limited: the tosser's word length applies.
std::string WordTrouble(std::string_view word, bool limited) {
    if (word.empty()) {
        return "is empty";
    }
    for (char c : word) {
        // The first offending character decides. The text returned is a sentence part, which the
        // callers put after the quoted word and close with a period.
        if (const char* trouble = CharTrouble(c)) {
            return trouble;
        }
    }
    if (limited && word.size() > MaxWordLength) {
        return "is longer than the tosser reads (63 characters)";
    }
    return std::string();
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string UpperTag(std::string_view tag) {
    std::string upper(tag);
    for (char& c : upper) {
        c = UpperAscii(c);
    }
    return upper;
}

// Words of a text split at blanks and tabs.
std::vector<std::string> BlankWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
            ++i;
        }
        // Trailing blanks leave start at the end of the text, and this test keeps them from giving
        // an empty word: "  -$  -x " gives "-$" and "-x".
        if (i > start) {
            words.emplace_back(text.substr(start, i - start));
        }
    }
    return words;
}

} // namespace

// Gives a path the form in which two spellings of one message base compare equal, by text alone
// and without asking the file system. For example "c:\msg\\talk\" becomes "C:/MSG/TALK". The
// result is a key for comparing; the area keeps its path as written.
std::string PathKey(std::string_view path) {
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        c = c == '\\' ? '/' : UpperAscii(c);
        // Runs of separators collapse while the key is built, so the two steps below can count on
        // single slashes: ".\\msg" is already "./MSG" when its prefix is taken off.
        if (c == '/' && !key.empty() && key.back() == '/') {
            continue;
        }
        key += c;
    }
    // A loop, since the prefix can repeat: "././MSG" becomes "MSG". "../MSG" stays, as its second
    // character is no slash.
    while (key.size() >= 2 && key[0] == '.' && key[1] == '/') {
        key.erase(0, 2);
    }
    // The length test keeps a lone "/" from becoming an empty key.
    while (key.size() > 1 && key.back() == '/') {
        key.pop_back();
    }
    return key;
}

std::vector<std::string> SquishSetFiles(const TSettings& settings) {
    std::vector<std::string> files;
    TCfgFiles cfg(settings.Config.SquishConfig, 0, 1, ".bak");
    cfg.KeepQuotes = true; // include names as the reader and the writer recognise them
    // Both captures are by reference to locals, which outlive the reading loop below. The names
    // are gathered here as a side effect of reading.
    cfg.AtFileEnd = [&] { files.push_back(cfg.CurrentFile); };
    std::string line;
    // The body is empty on purpose: the lines are of no interest, but they must be read to the end
    // for AtFileEnd to be called.
    while (cfg.ReadLine(line)) {
    }
    return files;
}

// ---- new areas -------------------------------------------------------------------------------

TNewAreaChecker::TNewAreaChecker(const Datas& d, const TSettings& settings,
                                 std::vector<std::string> setFiles)
    : D(d), Settings(settings),
      Pages(std::make_shared<const TCodePages>(settings.OemCodePage, settings.AnsiCodePage)),
      Files(std::move(setFiles)) {
    // Tags and paths are entered once, when the checker is built, in the same key forms that Check
    // looks up. An area accepted later is known to the checker after a call of Take.
    Tags.reserve(d.AreaList.size());
    Paths.reserve(d.AreaList.size());
    for (const auto& area : d.AreaList) {
        Tags.insert(UpperTag(area->Name));
        Paths.insert(PathKey(area->Path));
    }
}

// Lets a run of several new areas be checked against each other: call it with each accepted area
// before checking the next, or two of them could share a tag or a message base.
void TNewAreaChecker::Take(const TArea& area) {
    Tags.insert(UpperTag(area.Name));
    Paths.insert(PathKey(area.Path));
}

// Finds the configuration file that is to receive the statement. An empty name picks the first
// file of the set; an empty result means there is no match. The name returned is spelled as in
// Files, even when the caller's spelling differs.
std::string TNewAreaChecker::SetFileOf(const std::string& file) const {
    if (Files.empty()) {
        return std::string();
    }
    if (file.empty()) {
        return Files.front();
    }
    // Equal text is tried over the whole list before the file system is asked, so an exact name
    // wins over another spelling of the same file.
    for (const std::string& f : Files) {
        if (f == file) {
            return f;
        }
    }
    for (const std::string& f : Files) {
        std::error_code ec;
        // The overload with an error code does not throw: a file that cannot be examined simply
        // counts as no match, and the search goes on.
        if (std::filesystem::equivalent(file, f, ec) && !ec) {
            return f;
        }
    }
    return std::string();
}

// The message comes back without its final period, which the callers add. With an empty
// AddressList the check against this node's own addresses is left out and the form alone counts;
// otherwise the address must equal an entry character for character.
std::string TNewAreaChecker::CheckAddress(const std::string& address, const char* what) const {
    if (!IsFullAddress(address)) {
        return std::string(what) + " \"" + address +
               "\" is no full address (zone:net/node or zone:net/node.point)";
    }
    if (!D.AddressList.empty() &&
        std::find(D.AddressList.begin(), D.AddressList.end(), address) == D.AddressList.end()) {
        std::string known;
        for (const std::string& a : D.AddressList) {
            known += (known.empty() ? "" : ", ") + a;
        }
        return std::string(what) + " \"" + address + "\" is not one of this node's addresses (" +
               known + ")";
    }
    return std::string();
}

// Works in two passes: each word is tested by itself for what can be named precisely, then the
// words together go through the statement parser, which fills area with their meaning. Any notice
// of the parser is an error here.
std::string TNewAreaChecker::CheckOptionWords(const TNewAreaParams& p, TArea& area) const {
    const bool parma = Settings.Config.ParmaTosserCompatible;
    const std::vector<std::string> words = BlankWords(p.OptionWords);
    // X stands in for the tag and the path, which the parser needs ahead of the option words.
    // Check puts the real values into area afterwards.
    std::string line = "EchoArea X X";
    for (const std::string& word : words) {
        const std::string trouble = WordTrouble(word, true);
        if (!trouble.empty()) {
            return "The option word " + Quoted(word) + " " + trouble + ".";
        }
        if (word[0] != '-') {
            return "The option word " + Quoted(word) +
                   " does not begin with '-' (the links are given apart).";
        }
        if (word.size() < 2) {
            return "The option word \"-\" names no option.";
        }
        const char flag = UpperAscii(word[1]);
        // "-$" alone passes, and so do its forms with other letters; the length test keeps word[2]
        // from being read past the end. "-$n" and "-$g" are refused because Desc and Group are
        // parameters of their own.
        if (flag == '$' && word.size() > 2 &&
            (UpperAscii(word[2]) == 'N' || UpperAscii(word[2]) == 'G')) {
            return "The option word " + Quoted(word) +
                   ": the description and the group are given apart.";
        }
        if (flag == 'Y' && !parma) {
            return "The option word " + Quoted(word) +
                   ": a \"-y\" link is read only in ParmaTosser mode.";
        }
        if (flag == 'P') {
            // The word has at least two characters by now, so substr(2) is in range; a bare "-p"
            // hands on an empty address.
            std::string problem = CheckAddress(word.substr(2), "The address of -p");
            if (!problem.empty()) {
                return problem + ".";
            }
        } else if ((flag == 'X' || flag == 'U' || flag == '+' || flag == 'Y') &&
                   !IsFullAddress(std::string_view(word).substr(2))) {
            return "The option word " + Quoted(word) +
                   " names no full address (zone:net/node or zone:net/node.point).";
        }
        line += ' ';
        line += word;
    }
    // The words are read as the reader reads a statement.
    Datas scratch;
    // The parser works on a scratch Datas, so its notices can be looked at without touching D. The
    // main address is copied because the words are to be read as they would be in the real
    // configuration.
    scratch.MainAddress = D.MainAddress;
    TLineWords split;
    SplitConfigLine(line, TLineCase::Squish, split);
    TAreaStatementContext ctx{Settings, *Pages, false, std::string_view(), 0};
    ParseAreaStatement(scratch, area, split, ctx);
    if (!scratch.Notices.empty()) {
        return scratch.Notices.front().Text + ".";
    }
    return std::string();
}

// Returns an empty string and a complete area, or the first trouble found, in which case area may
// be half filled and must not be used. The steps depend on their order: the option words are
// parsed into area before the type, tag, path, links, group and description are set over them.
std::string TNewAreaChecker::Check(const TNewAreaParams& p, TArea& area) const {
    const bool parma = Settings.Config.ParmaTosserCompatible;
    area = TArea();
    // The default address, set before the option words are parsed so that a "-p" word can replace
    // it.
    area.Flags.Aka = D.MainAddress;

    const std::string tag = UpperTag(p.Tag);
    if (tag.empty()) {
        return "The new area has no tag.";
    }
    std::string trouble = WordTrouble(tag, true);
    if (trouble.empty() && tag[0] == '%') {
        trouble = "begins with '%', where the area manager's comment begins";
    }
    if (!trouble.empty()) {
        return "The tag " + Quoted(tag) + " " + trouble + ".";
    }
    if (Tags.count(tag) != 0) {
        return "An area " + tag + " already exists.";
    }
    if (p.Path.empty()) {
        return "The new area " + tag + " has no message base path.";
    }
    trouble = WordTrouble(p.Path, true);
    if (!trouble.empty()) {
        return "The path " + Quoted(p.Path) + " " + trouble + ".";
    }
    if (Paths.count(PathKey(p.Path)) != 0) {
        for (const auto& other : D.AreaList) {
            if (PathKey(other->Path) == PathKey(p.Path)) {
                return "The path " + p.Path + " is the message base of the area " + other->Name +
                       ".";
            }
        }
        // Reached when the path is in Paths but no area of D.AreaList has it, as for an area
        // entered through Take and not yet appended.
        return "The path " + p.Path + " is the message base of another new area.";
    }
    if (p.AreaType > atDupeArea) {
        return "Unknown area type.";
    }

    const std::vector<std::string> words = BlankWords(p.OptionWords);
    std::string problem = CheckOptionWords(p, area);
    if (!problem.empty()) {
        return problem;
    }
    // These must follow CheckOptionWords, whose parsed line named an echo area with X for tag and
    // path.
    area.AreaType = p.AreaType;
    area.Name = tag;
    area.Path = p.Path;

    if (!p.Aka.empty()) {
        problem = CheckAddress(p.Aka, "The address");
        if (!problem.empty()) {
            return problem + ".";
        }
        // Without a "-p" word Flags.Aka still holds the main address, and differing from that is
        // no conflict. With one, both must agree: Aka 2:5020/1 beside "-p2:5020/2" is refused.
        const bool pWord = std::any_of(words.begin(), words.end(), [](const std::string& w) {
            return w.size() > 2 && w[0] == '-' && UpperAscii(w[1]) == 'P';
        });
        if (pWord && area.Flags.Aka != p.Aka) {
            return "The address " + p.Aka + " and the option word -p" + area.Flags.Aka +
                   " disagree.";
        }
        area.Flags.Aka = p.Aka;
    }

    const TNodeContext ctx{D.MainAddress, parma};
    for (size_t i = 0; i < p.Links.size(); ++i) {
        const std::string& link = p.Links[i];
        if (!IsFullAddress(link)) {
            return "The link " + Quoted(link) +
                   " is no full address (zone:net/node or zone:net/node.point).";
        }
        // Each link is compared with those before it, by SameAddress and not by text, so that two
        // spellings of one address can be caught.
        for (size_t j = 0; j < i; ++j) {
            if (SameAddress(p.Links[j], link)) {
                return "The link " + link + " is given twice.";
            }
        }
        area.Links.push_back(link);
    }

    // The group and the description go into the SqaFix statement of an echo area, or in
    // ParmaTosser mode into the Squish statement.
    const bool sqafixStatement = Settings.SqaFixInUse() && p.AreaType == atEchoArea;
    std::string desc = p.Desc;
    // Takes off one enclosing pair of quotes, so Talk and "Talk" give the same description, and ""
    // counts as none. A single quote character is too short for this and is refused further down.
    if (desc.size() >= 2 && desc.front() == '"' && desc.back() == '"') {
        desc = desc.substr(1, desc.size() - 2);
    }
    if (!p.Group.empty() || !desc.empty()) {
        if (parma) {
            // SquishBase was set, if at all, by the option words parsed above; this is why the
            // test cannot come before CheckOptionWords.
            if (!area.Flags.SquishBase) {
                return "In ParmaTosser mode the group and the description are written as "
                       "\"-$g\" and \"-$n\" words, which make the message base a Squish base: "
                       "give the option word \"-$\" too.";
            }
        } else if (!sqafixStatement) {
            return Settings.SqaFixInUse()
                       ? std::string("Only an echo area gets a SqaFix statement: the group and "
                                     "the description of a ") +
                             TypeName(p.AreaType) + " would be written nowhere."
                       : std::string("No SqaFix configuration is in use: the group and the "
                                     "description would be written nowhere.");
        }
    }
    // Holds in ParmaTosser mode too, since an echo area then still gets its SqaFix statement.
    if (sqafixStatement && p.Group.empty()) {
        return "The new echo area " + tag +
               " needs a SqaFix group: its SqaFix statement names one first.";
    }
    if (!p.Group.empty()) {
        // The tosser's word length is not applied to the group, unlike the tag and the path.
        trouble = WordTrouble(p.Group, false);
        if (trouble.empty() && p.Group[0] == '%') {
            trouble = "begins with '%', where the area manager's comment begins";
        }
        if (!trouble.empty()) {
            return "The group " + Quoted(p.Group) + " " + trouble + ".";
        }
        // A "-$g" word is read upper-cased, as every word of a Squish statement outside quotes.
        area.Group = parma ? UpperTag(p.Group) : p.Group;
    }
    if (!desc.empty()) {
        for (char c : desc) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"') {
                return "The description cannot hold a double quote of its own.";
            }
            if (u < 32 || u == 127) {
                return "The description holds a control character.";
            }
            if (c == ';' && parma) {
                return "The description holds a ';', where the tosser's comment begins.";
            }
        }
        // Stored with its quotes, whichever way it was given.
        area.Desc = Quoted(desc);
    }

    area.NewFile = SetFileOf(p.File);
    if (area.NewFile.empty()) {
        std::string files;
        for (const std::string& f : Files) {
            files += (files.empty() ? "" : ", ") + f;
        }
        return p.File + " is not a file of the Squish configuration (its files: " + files + ").";
    }
    // Marks the area as new and unsaved: its Squish statement, and for an echo area with SqaFix in
    // use its SqaFix statement, are still to be written. CheckDeleteAreas and DeleteAreas read
    // these marks.
    area.Changed = 1;
    area.SquishPending = 1;
    area.SqaFixPending = sqafixStatement ? 1 : 0;
    return std::string();
}

// Expects an area that Check has passed and tests nothing itself. The orphan marks are left to the
// caller, as AddNewArea does, so that a run of additions can recompute them once.
TArea* AppendCheckedArea(Datas& d, TArea&& area) {
    TArea* added = NewArea(d);
    // The move assignment below replaces the whole record, so the order number NewArea gave is
    // saved here and put back after it.
    const uint32_t order = added->ReadOrder;
    *added = std::move(area);
    added->ReadOrder = order;
    d.ViewList.push_back(added);
    NoteAreasEdited(d);
    return added;
}

TAddAreaResult AddNewArea(Datas& d, const TSettings& settings, const TNewAreaParams& p,
                          const std::vector<std::string>& setFiles) {
    TAddAreaResult result;
    TNewAreaChecker checker(d, settings, setFiles);
    TArea area;
    // The lists change only when the check passes; on an error d stays as it was.
    result.Error = checker.Check(p, area);
    if (result.Error.empty()) {
        result.Area = AppendCheckedArea(d, std::move(area));
        UpdateOrphans(d, settings);
    }
    return result;
}

// ---- deleted areas ---------------------------------------------------------------------------

std::string CheckDeleteAreas(const Datas& d, const TSettings& settings,
                             const std::vector<const TArea*>& areas) {
    const std::unordered_set<const TArea*> gone(areas.begin(), areas.end());
    if (settings.SqaFixInUse()) {
        // A SqaFix statement belongs to the first area of its tag; with that area gone it
        // would pass to the next one, whose record does not hold what it says.
        std::unordered_map<std::string, const TArea*> firstOfTag;
        for (const auto& area : d.AreaList) {
            // emplace leaves an existing entry alone, so the map keeps the first area of each tag.
            // With two areas TALK, deleting the first alone is refused, while deleting the second
            // alone or both passes.
            auto [first, isFirst] = firstOfTag.emplace(UpperTag(area->Name), area.get());
            if (!isFirst && gone.count(first->second) != 0 && gone.count(area.get()) == 0) {
                return "The area " + first->second->Name + " is the first of several areas " +
                       "with its tag: its SqaFix statement would pass to the next one. Delete " +
                       "every area of the tag together.";
            }
        }
    }
    // The areas whose statements stand in the Squish set, in file order: a new area no save
    // has written has none.
    const TArea* before = nullptr;
    // Set once a deleted statement has been met since the last one that stays. For TALK, NEWS,
    // TALK, deleting NEWS brings the two TALK statements together and is refused. Neighbours of
    // one tag with nothing deleted between them are no concern of this check.
    bool between = false;
    for (const auto& owned : d.AreaList) {
        const TArea* area = owned.get();
        if (area->SquishPending) {
            continue;
        }
        if (gone.count(area) != 0) {
            between = true;
            // before stays on the last surviving area, so a run of several deleted areas is
            // bridged in the same way as one.
            continue;
        }
        if (before && between && before->Name == area->Name) {
            std::string where;
            if (!before->SourceFile.empty()) {
                where = " (" + before->SourceFile + ":" + std::to_string(before->SourceLine) +
                        " and " + area->SourceFile + ":" + std::to_string(area->SourceLine) + ")";
            }
            return "Deleting the areas between them would make the two areas " + area->Name +
                   where + " one: the tosser reads statements of one tag in a row as one area.";
        }
        before = area;
        between = false;
    }
    return std::string();
}

// Removes the areas from the lists in use, or changes nothing when CheckDeleteAreas objects. Areas
// with a written statement move to DeletedAreas with their pending marks set; the others are
// destroyed, so pointers to them must not be used after the call.
TEditResult DeleteAreas(Datas& d, const TSettings& settings, const std::vector<TArea*>& areas) {
    TEditResult result;
    std::unordered_set<const TArea*> gone;
    for (const TArea* area : areas) {
        if (!area->Deleted) {
            // The set also folds repeated entries of the list into one, so that each area is
            // handled and counted once.
            gone.insert(area);
        }
    }
    result.Error =
        CheckDeleteAreas(d, settings, std::vector<const TArea*>(gone.begin(), gone.end()));
    if (!result.Ok() || gone.empty()) {
        return result;
    }
    // ViewList holds plain pointers to areas owned by AreaList, so they must go before the owners
    // are moved or destroyed.
    d.ViewList.erase(std::remove_if(d.ViewList.begin(), d.ViewList.end(),
                                    [&](const TArea* area) { return gone.count(area) != 0; }),
                     d.ViewList.end());
    std::vector<std::unique_ptr<TArea>> kept;
    kept.reserve(d.AreaList.size());
    for (auto& owned : d.AreaList) {
        if (gone.count(owned.get()) == 0) {
            kept.push_back(std::move(owned));
            continue;
        }
        ++result.Touched;
        TArea& area = *owned;
        // A new area that no save has written: nothing to leave out anywhere.
        const bool sqafixWritten =
            area.AreaType == atEchoArea && settings.SqaFixInUse() && !area.SqaFixPending;
        // Not moved to either list, the area stays owned by the old vector and is destroyed when
        // AreaList is replaced below. It still counts in Touched.
        if (area.SquishPending && !sqafixWritten) {
            continue;
        }
        // The mark turns round in meaning: for a deleted area it says that a statement must be
        // left out. A written area goes from 0 to 1; one whose SqaFix statement alone was written
        // goes from 1 to 0, as the Squish set holds nothing of it.
        area.SquishPending = area.SquishPending ? 0 : 1;
        area.SqaFixPending = 1;
        area.Deleted = 1;
        area.Changed = 1;
        area.Marked = 0;
        d.DeletedAreas.push_back(std::move(owned));
    }
    d.AreaList = std::move(kept);
    NoteAreasEdited(d);
    return result;
}

// Gives the matching areas in list order, or an empty vector. The pointers stay owned by d, and
// areas already moved to DeletedAreas are not found.
std::vector<TArea*> AreasOfTag(Datas& d, std::string_view tag) {
    std::vector<TArea*> found;
    for (const auto& area : d.AreaList) {
        if (SameTag(area->Name, tag)) {
            found.push_back(area.get());
        }
    }
    return found;
}
