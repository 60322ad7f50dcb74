// Set Flags: writing the checked values of the flags dialog into one area or every marked area.
#pragma once

#include "areas/datas.h"
#include "areas/nodes.h"

#include <cstddef>
#include <string>

struct TSettings;

// The choice of a row's radio buttons. Two-way rows offer On and Off; Visible and Rescan also
// None.
enum class TFlagChoice : uint8_t { On, Off, None };

// A row with a text: applied only when Checked; numbers are held as typed.
struct TTextValue {
    bool Checked = false;
    std::string Text;
};

// A row with radio buttons: applied only when Checked.
struct TChoiceValue {
    bool Checked = false;
    TFlagChoice Choice = TFlagChoice::On;
};

// The twelve rows of the dialog with their values, as the dialog holds them.
struct TSetFlagsValues {
    TTextValue Aka;
    TTextValue Group;
    TTextValue Desc;
    TChoiceValue PassThru;
    TChoiceValue Visible;
    TChoiceValue HideMsgs;
    TChoiceValue Rescan;
    TChoiceValue StripMsgs;
    TTextValue KeepMsgs;
    TTextValue KeepDays;
    TTextValue SkipMsgs;
    TTextValue Access;

    // True when at least one row is checked.
    bool AnyChecked() const;
};

// The outcome of an editing operation: Error empty on success, else the message to show (and
// then no area was changed); Touched counts the areas written.
struct TEditResult {
    std::string Error;
    size_t Touched = 0;

    bool Ok() const { return Error.empty(); }
};

// Why a description (ANSI code page, as Desc holds it) cannot be written to the configuration
// files (OEM code page): it names the characters the OEM page lacks. Empty when it can.
std::string DescriptionProblem(const std::string& desc, const TSettings& settings);

// Checks the values without changing anything: each checked number must be a signed 32-bit
// decimal integer ("'<text>' is not a valid integer value"); a checked Group must survive the
// configuration it is written to: one word without blanks or tabs where a SqaFix configuration
// is in use, no blank or tab in ParmaTosser mode ("Group must be one word without blanks").
// Empty when the values can be applied.
std::string CheckFlagsValues(const TSetFlagsValues& values, const TSettings& settings);

// A checked AKA must be empty (the area takes the main address) or a full FidoNet address
// (IsFullAddress): "'<text>' is not a FidoNet address (...)". Empty
// when it is.
std::string CheckAkaValue(const TSetFlagsValues& values);

// Writes the checked values into area, in the dialog's order, and sets Changed when any row is
// checked (with none checked the area is left as it was). Checks the values first (as
// CheckFlagsValues, without the Group rule, which needs the settings) and returns the message,
// with the area unchanged, when they fail; empty on success. An AKA that gives the area another
// primary address changes what its short node words mean: they are stored in full form first,
// read against the old one (ctx says how, see areas/nodes.h).
std::string ApplyFlagsToArea(TArea& area, const TSetFlagsValues& values, const TNodeContext& ctx);

// Applies values to the area of row current (forMarked false) or to every marked area of
// ViewList (forMarked true; deleted areas shown among the changed ones are skipped, and refused
// as the current one), then recomputes the orphan marks. Every value is checked
// (CheckFlagsValues, CheckAkaValue) before any area is changed: on a failure nothing is
// changed and Error says why. A current that is not a row (an empty grid) is refused with
// "No area to edit.".
TEditResult ApplySetFlags(Datas& d, const TSettings& settings, const TSetFlagsValues& values,
                          bool forMarked, size_t current);
