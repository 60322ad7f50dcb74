#include "config/savecheck.h"

#include "config/sqafix.h"
#include "settings/settings.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

const char* const SaveLossReason =
    " would be lost: outside ParmaTosser mode only a SqaFix statement keeps them";

std::string TSaveLoss::What() const {
    std::string what;
    auto add = [&what](const std::string& text) { what += (what.empty() ? "" : ", ") + text; };
    if (Passive) {
        if (Area->Passive.empty()) {
            add("the removal of its passive links");
        } else {
            std::string nodes;
            for (const std::string& n : Area->Passive) {
                nodes += " " + n;
            }
            add("its passive links" + nodes);
        }
    }
    if (Group) {
        add(Area->Group.empty() ? "the removal of its group" : "its group " + Area->Group);
    }
    if (Desc) {
        add(Area->Desc.empty() ? "the removal of its description" : "its description");
    }
    return what;
}

TFinding TSaveLoss::Finding() const {
    return TFinding{Area->SourceFile, Area->SourceLine, Area->Name + ": " + What(), Area->Name};
}

std::vector<TSaveLoss> FindSaveLosses(const Datas& d, const TSettings& settings) {
    std::vector<TSaveLoss> losses;
    if (settings.Config.ParmaTosserCompatible) {
        return losses;
    }
    // First the areas whose edit differs from what their Squish statement keeps; only for them
    // is the SqaFix set read.
    for (const auto& area : d.AreaList) {
        // A new area's SqaFix statement is written with it. An area read with a SqaFix statement
        // while that set is no longer in use (Setup changed, not read again) holds what that
        // file, which no save touches now, still holds.
        if (!area->Changed || area->SqaFixPending ||
            (area->HasSqaFixStatement && !settings.SqaFixInUse())) {
            continue;
        }
        TSaveLoss loss;
        loss.Area = area.get();
        loss.Passive = area->Passive != area->ParmaPassive;
        loss.Group = area->Group != area->ParmaGroup;
        loss.Desc = area->Desc != area->ParmaDesc;
        if (loss.Passive || loss.Group || loss.Desc) {
            losses.push_back(loss);
        }
    }
    if (losses.empty() || !settings.SqaFixInUse()) {
        return losses;
    }
    // Tags compared as the area manager compares them (letter case of a to z ignored): for
    // each tag of an area that would lose something, whether a statement of it stands in the
    // set.
    std::unordered_map<std::string_view, bool, TTagHash, TTagEqual> hasStatement(losses.size() * 2);
    std::vector<const bool*> found;
    found.reserve(losses.size());
    bool anyWithout = false; // a loss of an area read without a SqaFix statement
    for (const TSaveLoss& loss : losses) {
        found.push_back(&hasStatement.emplace(loss.Area->Name, false).first->second);
        anyWithout = anyWithout || !loss.Area->HasSqaFixStatement;
    }
    VisitSqaFixStatements(settings, [&](const std::string&, int, std::string_view tag) {
        const auto entry = hasStatement.find(tag);
        if (entry != hasStatement.end()) {
            entry->second = true;
        }
    });
    // A tag's statement is written from the area it was read into; another area of that tag
    // keeps nothing in it.
    using TTagSet = std::unordered_set<std::string_view, TTagHash, TTagEqual>;
    TTagSet readIntoAnArea;
    if (anyWithout) {
        readIntoAnArea.reserve(d.AreaList.size());
        for (const auto& area : d.AreaList) {
            if (area->HasSqaFixStatement) {
                readIntoAnArea.insert(area->Name);
            }
        }
    }
    std::vector<TSaveLoss> kept;
    for (size_t i = 0; i < losses.size(); ++i) {
        const TSaveLoss& loss = losses[i];
        const bool ownStatement =
            *found[i] && (loss.Area->HasSqaFixStatement ||
                          readIntoAnArea.count(std::string_view(loss.Area->Name)) == 0);
        if (!ownStatement) {
            kept.push_back(loss);
        }
    }
    return kept;
}
