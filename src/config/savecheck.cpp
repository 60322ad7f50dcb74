#include "config/savecheck.h"

#include "platform/ascii.h"
#include "settings/settings.h"

#include <unordered_set>

const char* const SaveLossReason =
    " would be lost: outside ParmaTosser mode only a SqaFix statement keeps them";

namespace {

// A tag in the form the area manager compares tags in (letter case of a to z ignored).
std::string TagKey(const std::string& tag) {
    std::string key = tag;
    for (char& c : key) {
        c = UpperAscii(c);
    }
    return key;
}

} // namespace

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
    std::unordered_set<std::string> withStatement;
    for (const TSqaFixStatement& st : SqaFixStatements(settings)) {
        withStatement.insert(TagKey(st.Tag));
    }
    // A tag's statement is written from the area it was read into; another area of that tag
    // keeps nothing in it.
    std::unordered_set<std::string> readIntoAnArea;
    for (const auto& area : d.AreaList) {
        if (area->HasSqaFixStatement) {
            readIntoAnArea.insert(TagKey(area->Name));
        }
    }
    std::vector<TSaveLoss> kept;
    for (const TSaveLoss& loss : losses) {
        const std::string key = TagKey(loss.Area->Name);
        const bool ownStatement = withStatement.count(key) != 0 &&
                                  (loss.Area->HasSqaFixStatement || readIntoAnArea.count(key) == 0);
        if (!ownStatement) {
            kept.push_back(loss);
        }
    }
    return kept;
}
