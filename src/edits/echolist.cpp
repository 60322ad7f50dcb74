/*
 * Reads a list of echoes and turns it into new areas or new descriptions. The text becomes entries
 * first, and the import then works in two phases. The first walks the entries and only collects:
 * new areas, description updates, refusals and notes. The second runs only when there are no
 * refusals, and it is there that the areas are appended, the descriptions written and the orphan
 * marks recomputed. Tags are matched through one upper-case form, and the path template is checked
 * before it is expanded for a tag.
 */
#include "edits/echolist.h"

#include "config/check.h"
#include "config/sqafix.h"
#include "edits/newarea.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/fileops.h"
#include "settings/settings.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Refusals listed in one message at most.
constexpr size_t MaxRefusalsListed = 20;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The import's tag maps and sets hold this form, so a lookup must pass its tag through here too,
// or a tag in another letter case is missed.
std::string UpperTag(std::string_view tag) {
    std::string upper(tag);
    for (char& c : upper) {
        c = UpperAscii(c);
    }
    return upper;
}

// Only 1 takes the singular: 0 gives "0 new areas".
std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

TEchoList ParseEchoList(std::string_view text, const std::string& fileName) {
    TEchoList list;
    list.FileName = fileName;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size()) {
            pos += (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        }
        // Counted before empty lines and comments are skipped, so that the number in a message is
        // the one an editor shows.
        ++lineNo;
        size_t i = 0;
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i == line.size() || line[i] == ';') {
            continue;
        }
        const size_t tagStart = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        TEchoListEntry entry;
        entry.Tag.assign(line.substr(tagStart, i - tagStart));
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        // The trim stops at i, so a line with a tag alone gives an empty description and does not
        // eat into the tag.
        size_t descEnd = line.size();
        while (descEnd > i && IsBlank(line[descEnd - 1])) {
            --descEnd;
        }
        entry.Desc.assign(line.substr(i, descEnd - i));
        entry.Line = lineNo;
        list.Entries.push_back(std::move(entry));
    }
    return list;
}

TEchoList ReadEchoList(const std::string& fileName) {
    TRealFileOps ops;
    std::string text;
    TFileStat st;
    // ReadFile reports failure as an error number, 0 being success; it becomes an exception here,
    // so an unreadable list is not taken for an empty one.
    const int e = ops.ReadFile(fileName, text, st);
    if (e != 0) {
        throw TIoError(fileName, "cannot read: " + ErrnoText(e));
    }
    return ParseEchoList(text, fileName);
}

std::string FileNameOfTag(std::string_view tag) {
    std::string name;
    name.reserve(tag.size());
    for (char c : tag) {
        // Where char is signed, a byte above 127 would be negative and pass the test for control
        // characters; as unsigned it is kept as it is. "Net/Dos Chat" gives "net_dos_chat".
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || std::string_view(" \"*/:;<>?\\|").find(c) != std::string::npos) {
            name += '_';
        } else {
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return name;
}

std::string PathTemplateProblem(std::string_view pathTemplate) {
    bool tag = false;
    for (size_t i = 0; i < pathTemplate.size(); ++i) {
        if (pathTemplate[i] != '%') {
            continue;
        }
        // A '%' that ends the template has no next character; the zero stands for that, and the
        // message then names a bare "%".
        const char next = i + 1 < pathTemplate.size() ? pathTemplate[i + 1] : '\0';
        if (next == 't' || next == 'T') {
            tag = true;
        } else if (next != '%') {
            return "the path template \"" + std::string(pathTemplate) + "\" holds \"%" +
                   (next ? std::string(1, next) : std::string()) +
                   "\"; it knows %t (the tag as a file name), %T (the tag) and %%";
        }
        // Steps over the character after '%', so that the second half of "%%" does not start a new
        // pair: "%%t" is a percent sign and a plain t, and does not count as holding the tag.
        ++i;
    }
    if (!tag) {
        return "the path template \"" + std::string(pathTemplate) +
               "\" holds neither %t nor %T, so every area would get the same path";
    }
    return std::string();
}

// Expects a template that PathTemplateProblem has accepted, since an unknown letter after '%' is
// simply copied here. With the tag "Fido.Test", "/echo/%t" gives "/echo/fido.test" and "/echo/%T"
// gives "/echo/Fido.Test".
std::string ExpandPathTemplate(std::string_view pathTemplate, std::string_view tag) {
    std::string path;
    for (size_t i = 0; i < pathTemplate.size(); ++i) {
        const char c = pathTemplate[i];
        if (c != '%' || i + 1 >= pathTemplate.size()) {
            path += c;
            continue;
        }
        const char next = pathTemplate[++i];
        if (next == 't') {
            path += FileNameOfTag(tag);
        } else if (next == 'T') {
            path.append(tag);
        } else {
            path += next;
        }
    }
    return path;
}

std::string TImportResult::Summary() const {
    std::string text = Plural(Added, "new area", "new areas") + ", " + std::to_string(Present) +
                       " already present";
    if (DescUpdated > 0) {
        text += ", " + Plural(DescUpdated, "description updated", "descriptions updated");
    }
    return text;
}

TImportResult ImportEchoList(Datas& d, const TSettings& settings, const TEchoList& list,
                             const TImportParams& params,
                             const std::vector<std::string>& setFiles) {
    TImportResult result;
    const std::string templateProblem = PathTemplateProblem(params.PathTemplate);
    if (!templateProblem.empty()) {
        result.Error = "The import is refused: " + templateProblem + ".";
        return result;
    }
    const bool parma = settings.Config.ParmaTosserCompatible;
    if (params.UpdateDesc && !parma && !settings.SqaFixInUse()) {
        result.Error = "The import is refused: no SqaFix configuration is in use, so the "
                       "descriptions would be written nowhere.";
        return result;
    }
    const TCodePages pages(settings.OemCodePage, settings.AnsiCodePage);

    // The areas of each tag, letter case ignored.
    std::unordered_map<std::string, std::vector<TArea*>> byTag;
    byTag.reserve(d.AreaList.size());
    for (const auto& area : d.AreaList) {
        // One tag may have several areas; they stay in the order of AreaList, which the
        // description update below relies on to find the first one. The pointers go to the areas
        // themselves and not to places in the list.
        byTag[UpperTag(area->Name)].push_back(area.get());
    }
    // With a SqaFix configuration of its own, a description stands in the SqaFix statement of
    // the first area of its tag: an area without one has nowhere to keep it.
    std::unordered_set<std::string> withStatement;
    if (params.UpdateDesc && !parma) {
        for (const TSqaFixStatement& st : SqaFixStatements(settings)) {
            withStatement.insert(UpperTag(st.Tag));
        }
    }

    TNewAreaChecker checker(d, settings, setFiles);
    std::vector<TArea> added;
    struct TDescUpdate {
        TArea* Area;
        std::string Desc;    // ANSI, quoted
        std::string DescOem; // OEM, quoted
    };
    std::vector<TDescUpdate> updates;
    std::unordered_set<std::string> seen;
    TStringList refusals;
    for (const TEchoListEntry& entry : list.Entries) {
        const std::string where = list.FileName + ":" + std::to_string(entry.Line) + ": ";
        const std::string tag = UpperTag(entry.Tag);
        // The tag is noted before anything else is checked, so the first line decides even when it
        // is refused, and a repeated tag can give neither a second area nor a second update.
        if (!seen.insert(tag).second) {
            result.Notes.push_back(where + tag + " is listed again; the line is skipped");
            continue;
        }
        std::string desc = entry.Desc;
        bool quotes = false;
        // The description is stored between double quotes, so a double quote inside it would end
        // it early.
        for (char& c : desc) {
            if (c == '"') {
                c = '\'';
                quotes = true;
            }
        }
        if (quotes) {
            result.Notes.push_back(where + tag +
                                   ": the double quotes of its description are written as "
                                   "single quotes");
        }
        const std::string quotedOem = desc.empty() ? std::string() : "\"" + desc + "\"";

        auto present = byTag.find(tag);
        if (present != byTag.end()) {
            // Counts tags and not areas: a tag with two areas adds 1.
            ++result.Present;
            if (!params.UpdateDesc || desc.empty()) {
                continue;
            }
            const std::string quotedAnsi = pages.OemToAnsi(quotedOem);
            // In ParmaTosser mode each Squish area of the tag takes the description; otherwise the
            // loop ends at the first area, the one that goes with the SqaFix statement.
            for (TArea* area : present->second) {
                if (parma && !area->Flags.SquishBase) {
                    result.Notes.push_back(where + area->Name +
                                           ": its description is not updated: a \"-$n\" word "
                                           "would make its *.MSG message base a Squish base");
                    continue;
                }
                if (!parma && withStatement.count(tag) == 0) {
                    result.Notes.push_back(where + area->Name +
                                           ": its description is not updated: it has no SqaFix "
                                           "statement to keep it");
                    break;
                }
                // Compared in OEM form, as it would be written; an area that already has this text
                // is not marked as changed or counted.
                if (DescForWriting(*area, pages) != quotedOem) {
                    updates.push_back({area, quotedAnsi, quotedOem});
                }
                if (!parma) {
                    break; // the statement belongs to the first area of the tag
                }
            }
            continue;
        }

        if (std::any_of(d.DeletedAreas.begin(), d.DeletedAreas.end(),
                        [&](const auto& gone) { return SameTag(gone->Name, tag); })) {
            result.Notes.push_back(where + tag + " was deleted; the list adds it again");
        }
        TNewAreaParams p;
        p.Tag = entry.Tag;
        p.Path = ExpandPathTemplate(params.PathTemplate, entry.Tag);
        p.OptionWords = params.OptionWords;
        p.Links = params.Links;
        p.Group = params.Group;
        p.Desc = pages.OemToAnsi(desc);
        p.File = params.File;
        TArea area;
        const std::string problem = checker.Check(p, area);
        // A refusal does not end the loop, so that one run reports every bad line of the list.
        if (!problem.empty()) {
            refusals.push_back(where + problem);
            continue;
        }
        // The OEM text is kept only while its ANSI form equals Desc, so that both fields stand for
        // the same description.
        if (!quotedOem.empty() && pages.OemToAnsi(quotedOem) == area.Desc) {
            area.DescOem = quotedOem; // characters the ANSI page lacks survive
        }
        // Must come before the move below, which may leave area without its values; the checker
        // learns of the area here, as it is not yet in d.
        checker.Take(area);
        added.push_back(std::move(area));
    }
    if (!refusals.empty()) {
        result.Error = "The import is refused; nothing was changed:";
        // With 23 refusals, 20 are listed and the last line says "... and 3 more."
        for (size_t i = 0; i < refusals.size() && i < MaxRefusalsListed; ++i) {
            result.Error += "\n" + refusals[i];
        }
        if (refusals.size() > MaxRefusalsListed) {
            result.Error +=
                "\n... and " + std::to_string(refusals.size() - MaxRefusalsListed) + " more.";
        }
        // The notes and the count tell of an import that did not take place, so they are dropped.
        // Added and DescUpdated are still 0 at this point.
        result.Notes.clear();
        result.Present = 0;
        return result;
    }

    // The first change to d. Nothing below refuses an entry, which is what keeps the import all or
    // nothing.
    for (TArea& area : added) {
        // The name is copied before the area is moved away.
        result.AddedTags.push_back(area.Name);
        AppendCheckedArea(d, std::move(area));
        ++result.Added;
    }
    for (const TDescUpdate& u : updates) {
        u.Area->Desc = u.Desc;
        u.Area->DescOem = u.DescOem;
        u.Area->Changed = 1;
        ++result.DescUpdated;
    }
    if (!updates.empty()) {
        NoteAreasEdited(d);
    }
    UpdateOrphans(d, settings);
    return result;
}
