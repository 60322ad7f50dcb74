/*
 * Checks the values of the flags dialog and writes the checked ones into areas. Texts and numbers
 * are tested before the first write, so a bad value leaves the areas as they were. Numbers are
 * converted once into a small struct that one writing routine then uses for a single area or for
 * each marked one. That routine tests each row's Checked itself, so unchecked rows keep what the
 * area had.
 */
#include "edits/flags.h"

#include "platform/codepage.h"
#include "platform/numbers.h"
#include "settings/settings.h"

#include <optional>
#include <stdexcept>

namespace {

// The numbers of the checked number rows, converted once for every area.
struct TNumbers {
    int32_t KeepMsgs = 0;
    int32_t KeepDays = 0;
    int32_t SkipMsgs = 0;
    int32_t Access = 0;
};

// Converts every checked number; the message of the first that fails, else empty.
std::string ConvertNumbers(const TSetFlagsValues& v, TNumbers& n) {
    // The order of the rows decides which message is shown when several numbers are bad. An
    // unchecked row is not converted, so bad text in it does no harm; its number stays 0 and is
    // not written.
    const std::pair<const TTextValue*, int32_t*> rows[] = {{&v.KeepMsgs, &n.KeepMsgs},
                                                           {&v.KeepDays, &n.KeepDays},
                                                           {&v.SkipMsgs, &n.SkipMsgs},
                                                           {&v.Access, &n.Access}};
    for (const auto& [row, target] : rows) {
        if (row->Checked && !StrToInt32(row->Text, *target)) {
            return InvalidIntegerMessage(row->Text);
        }
    }
    return {};
}

bool HasBlank(const std::string& text) {
    return text.find_first_of(" \t") != std::string::npos;
}

uint8_t OnOff(const TChoiceValue& c) {
    return c.Choice == TFlagChoice::On ? 1 : 0;
}

// Gives 1 for On, -1 for Off and 0 for None, so that "not stated" stays distinct from "off".
int32_t ThreeState(const TChoiceValue& c) {
    switch (c.Choice) {
    case TFlagChoice::On:
        return 1;
    case TFlagChoice::Off:
        return -1;
    default:
        return 0;
    }
}

void WriteValues(TArea& area, const TSetFlagsValues& v, const TNumbers& n,
                 const TNodeContext& ctx) {
    if (v.Aka.Checked) {
        // An empty AKA means the main address, so clearing an AKA that equals the main address
        // leaves the primary address the same and the nodes need no expanding.
        const std::string& primary = v.Aka.Text.empty() ? ctx.MainAddress : v.Aka.Text;
        if (!SameAddress(PrimaryAddress(area, ctx), primary)) {
            // Short node words mean something against the primary address they were read with.
            ExpandShortNodes(area, ctx);
        }
        // Must follow the expansion above: once the new AKA is stored, PrimaryAddress would no
        // longer give the address the short nodes were read against.
        area.Flags.Aka = v.Aka.Text;
    }
    if (v.Group.Checked) {
        area.Group = v.Group.Text;
    }
    if (v.Desc.Checked) {
        area.Desc = v.Desc.Text;
    }
    if (v.HideMsgs.Checked) {
        area.Flags.HideMsgs = OnOff(v.HideMsgs);
    }
    if (v.StripMsgs.Checked) {
        area.Flags.StripPvt = OnOff(v.StripMsgs);
    }
    if (v.PassThru.Checked) {
        area.Flags.PassThru = OnOff(v.PassThru);
    }
    if (v.KeepMsgs.Checked) {
        area.Flags.KeepMsgs = n.KeepMsgs;
    }
    if (v.KeepDays.Checked) {
        area.Flags.KeepDays = n.KeepDays;
    }
    if (v.SkipMsgs.Checked) {
        area.Flags.SkipMsgs = n.SkipMsgs;
    }
    if (v.Access.Checked) {
        area.AccessLevel = n.Access;
    }
    if (v.Visible.Checked) {
        area.Visible = ThreeState(v.Visible);
    }
    if (v.Rescan.Checked) {
        area.Rescan = ThreeState(v.Rescan);
    }
    if (v.AnyChecked()) {
        area.Changed = 1;
    }
}

} // namespace

// A new row must be added here as well as in WriteValues; otherwise an area changed by that row
// alone would not get Changed, and ApplySetFlags would report 0 areas touched.
bool TSetFlagsValues::AnyChecked() const {
    return Aka.Checked || Group.Checked || Desc.Checked || PassThru.Checked || Visible.Checked ||
           HideMsgs.Checked || Rescan.Checked || StripMsgs.Checked || KeepMsgs.Checked ||
           KeepDays.Checked || SkipMsgs.Checked || Access.Checked;
}

std::string CheckFlagsValues(const TSetFlagsValues& values, const TSettings& settings) {
    if (values.Group.Checked) {
        // The group is one word of a SqaFix statement, or the text of a Squish "-$g" word in
        // ParmaTosser mode (where an empty group is simply not written).
        const bool sqaFix = settings.SqaFixInUse();
        const bool parma = settings.Config.ParmaTosserCompatible;
        // Tested before the blanks, and only for SqaFix: in ParmaTosser mode without SqaFix an
        // empty group is accepted.
        if (sqaFix && values.Group.Text.empty()) {
            return "Group must not be empty: every SqaFix area statement names its group";
        }
        if ((sqaFix || parma) && HasBlank(values.Group.Text)) {
            return "Group must be one word without blanks";
        }
    }
    if (values.Desc.Checked) {
        std::string problem = DescriptionProblem(values.Desc.Text, settings);
        if (!problem.empty()) {
            return problem;
        }
    }
    // The numbers are thrown away; the conversion is run only for its message.
    TNumbers numbers;
    return ConvertNumbers(values, numbers);
}

std::string DescriptionProblem(const std::string& desc, const TSettings& settings) {
    std::string lacked;
    try {
        lacked = TCodePages(settings.OemCodePage, settings.AnsiCodePage).AnsiLackedByOem(desc);
    } catch (const std::invalid_argument& e) {
        // An invalid_argument raised in the code page work becomes the problem text, so the caller
        // shows it like any other refusal.
        return e.what();
    }
    if (lacked.empty()) {
        return lacked;
    }
    std::string named;
    size_t pos = 0;
    // One UTF-8 character at a time, each named in quotes.
    while (pos < lacked.size()) {
        size_t length = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are taken with its first byte.
        // For the five bytes C3 A4 E2 82 AC the lengths are 2 and 3, which gives two quoted names
        // with a comma between them.
        while (pos + length < lacked.size() &&
               (static_cast<unsigned char>(lacked[pos + length]) & 0xC0) == 0x80) {
            ++length;
        }
        named += (named.empty() ? "'" : ", '") + lacked.substr(pos, length) + "'";
        pos += length;
    }
    return "The description holds " + named + ", which the OEM code page " + settings.OemCodePage +
           " of the configuration files lacks";
}

std::string CheckAkaValue(const TSetFlagsValues& values) {
    if (values.Aka.Checked && !values.Aka.Text.empty() && !CompleteAddress(values.Aka.Text, {})) {
        // The tosser reads the "-p" word as the area's own address, and every short node word
        // after it against that address.
        return "'" + values.Aka.Text +
               "' is not a FidoNet address (zone:net/node or zone:net/node.point)";
    }
    return {};
}

std::string ApplyFlagsToArea(TArea& area, const TSetFlagsValues& values, const TNodeContext& ctx) {
    TNumbers numbers;
    std::string error = ConvertNumbers(values, numbers);
    // WriteValues runs only after all checked numbers have converted, so a failure cannot leave
    // the area half written.
    if (error.empty()) {
        WriteValues(area, values, numbers, ctx);
    }
    return error;
}

TEditResult ApplySetFlags(Datas& d, const TSettings& settings, const TSetFlagsValues& values,
                          bool forMarked, size_t current) {
    TEditResult result;
    // Must come before the next test, which uses current as an index. For marked areas current is
    // not looked at.
    if (!forMarked && current >= d.ViewList.size()) {
        result.Error = "No area to edit.";
        return result;
    }
    if (!forMarked && d.ViewList[current]->Deleted) {
        result.Error = "The area " + d.ViewList[current]->Name + " is deleted.";
        return result;
    }
    result.Error = CheckFlagsValues(values, settings);
    if (result.Ok()) {
        result.Error = CheckAkaValue(values);
    }
    if (!result.Ok()) {
        return result;
    }
    TNumbers numbers;
    ConvertNumbers(values, numbers); // cannot fail now
    // Built once, before the first write, and used for all the areas.
    const TNodeContext ctx = NodeContext(d, settings);
    if (forMarked) {
        for (TArea* area : d.ViewList) {
            // ViewList may hold deleted areas, and one of them can still be marked.
            if (area->Marked && !area->Deleted) {
                WriteValues(*area, values, numbers, ctx);
                ++result.Touched;
            }
        }
    } else {
        WriteValues(*d.ViewList[current], values, numbers, ctx);
        result.Touched = 1;
    }
    // With no row checked, WriteValues changed nothing although the areas were counted; the count
    // goes back to 0 so that no edit is noted.
    if (!values.AnyChecked()) {
        result.Touched = 0;
    }
    if (result.Touched > 0) {
        NoteAreasEdited(d);
    }
    UpdateOrphans(d, settings);
    return result;
}
