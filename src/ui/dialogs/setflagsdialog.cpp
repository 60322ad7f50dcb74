/*
 * Builds a modal form for changing area parameters, fills it from one area or with blank values,
 * and turns the confirmed controls into a TSetFlagsValues. Edit picks the filling and runs the
 * dialog; OK leads to Confirm, which has ReadValues check the controls and stores the result only
 * when nothing is refused. The radio rows live in ChoiceRows, and building, filling and reading
 * all address them by the same index, so their order must change everywhere at once. Toggled
 * signals of the check boxes enable or disable the controls beside them, and Keep Msgs also
 * governs Skip Msgs. The fillings replace values and do not set ticks from the area.
 */
#include "ui/dialogs/setflagsdialog.h"

#include "areas/datas.h"
#include "config/squishsave.h"
#include "platform/numbers.h"
#include "settings/settings.h"
#include "ui/messagebox.h"
#include "ui/screentext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Handed to the base dialog's constructor as this dialog's help topic.
constexpr int SetFlagsHelpTopic = 2;
const QColor White(Qt::white);
const QColor Silver(192, 192, 192);
const QColor BandBlue(0, 0, 255);
// Darker than Silver, so that a disabled value can still be read against it.
const QColor DisabledText(96, 96, 96);

// A band heading: white bold text on blue across the dialog.
QLabel* Band(const char* name, const QString& text, QWidget* parent) {
    // The label is owned by parent, as is usual in Qt; the object name lets it be looked up with
    // findChild.
    auto* band = new QLabel(text, parent);
    band->setObjectName(QString::fromLatin1(name));
    QFont font = band->font();
    font.setBold(true);
    band->setFont(font);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, BandBlue);
    palette.setColor(QPalette::WindowText, White);
    band->setPalette(palette);
    // A plain label does not paint its Window colour by itself; without this the white text would
    // stand on the dialog's own background.
    band->setAutoFillBackground(true);
    band->setContentsMargins(4, 1, 4, 1);
    return band;
}

// Makes a label for a value that is filled in later, which is why the constructor passes an empty
// text.
QLabel* Bold(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText); // an ampersand in an area's name is shown as it is
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Gives the word shown after "Type:". A type outside the four cases gives an empty string, so the
// label is then blank.
QString TypeText(uint8_t type) {
    switch (type) {
    case atNetArea:
        return QStringLiteral("Mail");
    case atEchoArea:
        return QStringLiteral("Echo");
    case atBadArea:
        return QStringLiteral("Bad");
    case atDupeArea:
        return QStringLiteral("Dupe");
    default:
        return QString();
    }
}

// Only the exact value 1 counts as On; 0 and a value such as 2 both show as Off.
TFlagChoice TwoWay(uint8_t flag) {
    return flag == 1 ? TFlagChoice::On : TFlagChoice::Off;
}

// Reads a signed setting by its sign: -1 gives Off, 0 gives None and 1 gives On. Zero means None
// here, unlike in TwoWay, where it means Off.
TFlagChoice ThreeWay(int32_t value) {
    if (value < 0) {
        return TFlagChoice::Off;
    }
    return value == 0 ? TFlagChoice::None : TFlagChoice::On;
}

} // namespace

// The steps depend on each other: the controls are made first, then put in their unticked state,
// then laid out, and last the check boxes that cannot be used in this configuration are disabled.
// By default Qt's tab order follows the order of creation, so moving a creation can change how the
// keyboard walks the form.
TSetFlagsDialog::TSetFlagsDialog(const Datas& d, const TSettings& settings, const TScreenText& text,
                                 QWidget* parent)
    : TKeyPreviewDialog(SetFlagsHelpTopic, parent), D(d), Settings(settings), Text(text) {
    setObjectName(QStringLiteral("SetFlagsDialog"));
    setWindowTitle(QStringLiteral("Edit Area Parameters"));
    setModal(true);

    InformationBand = Band("InformationBand", QStringLiteral("Information"), this);
    NameCaption = new QLabel(QStringLiteral("Name:"), this);
    NameCaption->setObjectName(QStringLiteral("NameCaption"));
    NameLabel = Bold("NameLabel", QString(), this);
    TypeCaption = new QLabel(QStringLiteral("Type:"), this);
    TypeCaption->setObjectName(QStringLiteral("TypeCaption"));
    TypeLabel = Bold("TypeLabel", QString(), this);
    GeneralBand = Band("GeneralBand", QStringLiteral("General"), this);
    FlagsBand = Band("FlagsBand", QStringLiteral("Flags"), this);

    const auto check = [this](const char* name, const QString& caption) {
        auto* box = new TMnemonicCheck(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    const auto field = [this](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };

    AkaCheck = check("AkaCheck", QStringLiteral("&AKA"));
    AkaBox = new QComboBox(this);
    AkaBox->setObjectName(QStringLiteral("AkaBox"));
    AkaBox->setEditable(true);
    // An address typed by hand stays in the edit field and is not added to the drop-down list.
    AkaBox->setInsertPolicy(QComboBox::NoInsert);
    AkaBox->setMinimumWidth(160);
    GroupCheck = check("GroupCheck", QStringLiteral("&Group"));
    GroupEdit = field("GroupEdit");
    DescCheck = check("DescCheck", QStringLiteral("&Desc"));
    DescEdit = field("DescEdit");

    // The radio rows, built from one table.
    struct TChoiceDef {
        const char* Check;
        QString Caption;
        const char* Buttons[3];
    };
    // Must keep the order of ChoiceRows, because FillFromArea and ReadValues use fixed indexes: 0
    // PassThru, 1 Visible, 2 HideMsgs, 3 Rescan, 4 StripMsgs.
    const TChoiceDef choices[] = {
        {"PassThruCheck", QStringLiteral("Pass&Thru"), {"PassThruOn", "PassThruOff", nullptr}},
        {"VisibleCheck", QStringLiteral("&Visible"), {"VisibleOn", "VisibleOff", "VisibleNone"}},
        {"HideMsgsCheck", QStringLiteral("&Hide Msgs"), {"HideMsgsOn", "HideMsgsOff", nullptr}},
        {"RescanCheck", QStringLiteral("&Rescan"), {"RescanOn", "RescanOff", "RescanNone"}},
        {"StripMsgsCheck", QStringLiteral("&Strip Msgs"), {"StripMsgsOn", "StripMsgsOff", nullptr}},
    };
    const QString buttonTexts[] = {QStringLiteral("On"), QStringLiteral("Off"),
                                   QStringLiteral("None")};
    // Each row's buttons sit in a widget of their own, so that the grid below can place the whole
    // row in one cell.
    std::array<QWidget*, 5> choiceBoxes{};
    for (size_t i = 0; i < ChoiceRows.size(); ++i) {
        TChoiceRow& row = ChoiceRows[i];
        row.Check = check(choices[i].Check, choices[i].Caption);
        row.Group = new QButtonGroup(this);
        row.Group->setExclusive(true);
        choiceBoxes[i] = new QWidget(this);
        auto* buttons = new QHBoxLayout(choiceBoxes[i]);
        buttons->setContentsMargins(0, 0, 0, 0);
        for (size_t b = 0; b < 3; ++b) {
            if (choices[i].Buttons[b] == nullptr) {
                // The slot is kept as null rather than closed up, so the index still tells On, Off
                // and None apart; code that walks Buttons has to test for null.
                row.Buttons[b] = nullptr;
                continue;
            }
            auto* button = new QRadioButton(buttonTexts[b], choiceBoxes[i]);
            button->setObjectName(QString::fromLatin1(choices[i].Buttons[b]));
            // The id equals the column: 0 On, 1 Off, 2 None. ChoiceOf turns checkedId back into a
            // choice by these numbers.
            row.Group->addButton(button, static_cast<int>(b));
            buttons->addWidget(button);
            row.Buttons[b] = button;
        }
        buttons->addStretch(1);
        // Capturing row by reference is sound because it refers to an element of the member array
        // ChoiceRows, not to a local copy; a copied row here would leave a dangling reference.
        connect(row.Check, &QCheckBox::toggled, this, [this, &row] { ChoiceRowToggled(row); });
    }
    // These named members point to the same widgets as the table. They are second names for the
    // controls, so a reordered table needs its indexes changed here too.
    PassThruCheck = ChoiceRows[0].Check;
    PassThruOn = ChoiceRows[0].Buttons[0];
    PassThruOff = ChoiceRows[0].Buttons[1];
    VisibleCheck = ChoiceRows[1].Check;
    VisibleOn = ChoiceRows[1].Buttons[0];
    VisibleOff = ChoiceRows[1].Buttons[1];
    VisibleNone = ChoiceRows[1].Buttons[2];
    HideMsgsCheck = ChoiceRows[2].Check;
    HideMsgsOn = ChoiceRows[2].Buttons[0];
    HideMsgsOff = ChoiceRows[2].Buttons[1];
    RescanCheck = ChoiceRows[3].Check;
    RescanOn = ChoiceRows[3].Buttons[0];
    RescanOff = ChoiceRows[3].Buttons[1];
    RescanNone = ChoiceRows[3].Buttons[2];
    StripMsgsCheck = ChoiceRows[4].Check;
    StripMsgsOn = ChoiceRows[4].Buttons[0];
    StripMsgsOff = ChoiceRows[4].Buttons[1];

    KeepMsgsCheck = check("KeepMsgsCheck", QStringLiteral("Keep &Msgs"));
    KeepMsgsEdit = field("KeepMsgsEdit");
    KeepDaysCheck = check("KeepDaysCheck", QStringLiteral("Keep Da&ys"));
    KeepDaysEdit = field("KeepDaysEdit");
    SkipMsgsCheck = check("SkipMsgsCheck", QStringLiteral("S&kip Msgs"));
    SkipMsgsEdit = field("SkipMsgsEdit");
    AccessCheck = check("AccessCheck", QStringLiteral("A&ccess Level"));
    AccessEdit = field("AccessEdit");

    // Pairs each check box with the control it unlocks. AkaBox is a combo box and the others are
    // line edits, hence the common QWidget type.
    const std::pair<TMnemonicCheck*, QWidget*> valueRows[] = {{AkaCheck, AkaBox},
                                                              {GroupCheck, GroupEdit},
                                                              {DescCheck, DescEdit},
                                                              {KeepMsgsCheck, KeepMsgsEdit},
                                                              {KeepDaysCheck, KeepDaysEdit},
                                                              {SkipMsgsCheck, SkipMsgsEdit},
                                                              {AccessCheck, AccessEdit}};
    for (const auto& [box, control] : valueRows) {
        // The boxes start unticked and no toggled signal has been sent yet, so the disabled look
        // has to be set by hand.
        SetValueEnabled(control, false);
        connect(box, &QCheckBox::toggled, this,
                [this, control = control](bool on) { ValueCheckToggled(control, on); });
    }
    // A second connection on the same signal: Qt calls slots in the order they were connected, so
    // the Keep Msgs field is enabled or disabled first and Skip Msgs is adjusted afterwards.
    connect(KeepMsgsCheck, &QCheckBox::toggled, this, &TSetFlagsDialog::FollowKeepMsgs);
    for (TChoiceRow& row : ChoiceRows) {
        // Gives every exclusive group a checked button from the start. The call after it brings
        // the buttons in line with the unticked box, again because no signal has done so.
        Choose(row, TFlagChoice::On);
        ChoiceRowToggled(row);
    }

    OkButton = NewDialogButton(TDialogButton::Ok, this);
    SetEnterButton(OkButton);
    CancelButton = NewDialogButton(TDialogButton::Cancel, this);
    connect(OkButton, &QPushButton::clicked, this, &TSetFlagsDialog::Confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Layout: the three bands, the flag rows in two columns, the buttons at the bottom.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // The row counter moves on only with the last widget of a row: AkaCheck, AkaBox and GroupCheck
    // all use row 3, and the r++ at GroupEdit leads to row 4 for the description.
    int r = 0;
    grid->addWidget(InformationBand, r++, 0, 1, 4);
    auto* info = new QHBoxLayout;
    info->addWidget(NameCaption);
    info->addWidget(NameLabel, 1);
    info->addWidget(TypeCaption);
    info->addWidget(TypeLabel);
    grid->addLayout(info, r++, 0, 1, 4);
    grid->addWidget(GeneralBand, r++, 0, 1, 4);
    grid->addWidget(AkaCheck, r, 0);
    grid->addWidget(AkaBox, r, 1);
    grid->addWidget(GroupCheck, r, 2);
    grid->addWidget(GroupEdit, r++, 3);
    grid->addWidget(DescCheck, r, 0);
    grid->addWidget(DescEdit, r++, 1, 1, 3);
    grid->addWidget(FlagsBand, r++, 0, 1, 4);
    grid->addWidget(PassThruCheck, r, 0);
    grid->addWidget(choiceBoxes[0], r, 1);
    grid->addWidget(VisibleCheck, r, 2);
    grid->addWidget(choiceBoxes[1], r++, 3);
    grid->addWidget(HideMsgsCheck, r, 0);
    grid->addWidget(choiceBoxes[2], r, 1);
    grid->addWidget(RescanCheck, r, 2);
    grid->addWidget(choiceBoxes[3], r++, 3);
    grid->addWidget(StripMsgsCheck, r, 0);
    grid->addWidget(choiceBoxes[4], r++, 1);
    grid->addWidget(KeepMsgsCheck, r, 0);
    grid->addWidget(KeepMsgsEdit, r, 1);
    grid->addWidget(SkipMsgsCheck, r, 2);
    grid->addWidget(SkipMsgsEdit, r++, 3);
    grid->addWidget(KeepDaysCheck, r, 0);
    grid->addWidget(KeepDaysEdit, r, 1);
    grid->addWidget(AccessCheck, r, 2);
    grid->addWidget(AccessEdit, r++, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // Ties the dialog's size to its size hint: the operator cannot resize it, and it adapts when
    // the captions are hidden or shown between openings.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Decided once for the run: the values SqaFix alone holds.
    const bool sqaFix = Settings.SqaFixPresent;
    const bool sqaFixFile = Settings.SqaFixInUse();
    // Two conditions are at work: the group and description need only SqaFixPresent, while the
    // three boxes after them need SqaFixInUse(). A disabled box cannot be ticked by the operator,
    // so its value is not marked for applying.
    GroupCheck->setEnabled(sqaFix);
    DescCheck->setEnabled(sqaFix);
    VisibleCheck->setEnabled(sqaFixFile);
    RescanCheck->setEnabled(sqaFixFile);
    AccessCheck->setEnabled(sqaFixFile);
    for (const std::string& address : D.AddressList) {
        AkaBox->addItem(Text.Oem(address));
    }
    // Adding the first item to an empty combo box makes it current. Without this reset the AKA
    // field would start with the first address of the list, as if it had been chosen.
    AkaBox->setCurrentIndex(-1);
    AkaBox->clearEditText();
    // Puts Skip Msgs in its starting state, disabled, since Keep Msgs is unticked.
    FollowKeepMsgs();
}

TSetFlagsDialog::~TSetFlagsDialog() = default;

// The filling must come before exec, which returns only when the dialog closes. After a cancel the
// result is false and Confirmed still holds the values of an earlier confirmation, so callers must
// look at the result first.
bool TSetFlagsDialog::Edit(const TArea* area) {
    if (area) {
        FillFromArea(*area);
    } else {
        FillForAllMarked();
    }
    return exec() == QDialog::Accepted;
}

// Several areas have no common name, type or values to show, so NameLabel becomes a centred
// heading, the fields are emptied and every radio row goes back to On.
void TSetFlagsDialog::FillForAllMarked() {
    NameCaption->hide();
    TypeCaption->hide();
    TypeLabel->hide();
    NameLabel->setAlignment(Qt::AlignCenter);
    NameLabel->setText(QStringLiteral("Edit parameters for all selected areas"));
    AkaBox->setEditText(QString());
    GroupEdit->clear();
    DescEdit->clear();
    for (TChoiceRow& row : ChoiceRows) {
        Choose(row, TFlagChoice::On);
    }
    for (QLineEdit* edit : {KeepMsgsEdit, KeepDaysEdit, SkipMsgsEdit, AccessEdit}) {
        edit->clear();
    }
    FollowKeepMsgs();
}

// Undoes the hiding and centring that FillForAllMarked may have left, then loads the area's
// values, including those whose boxes are unticked, so the operator sees the current setting
// before ticking.
void TSetFlagsDialog::FillFromArea(const TArea& area) {
    NameCaption->show();
    TypeCaption->show();
    TypeLabel->show();
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    NameLabel->setText(Text.Oem(area.Name));
    TypeLabel->setText(TypeText(area.AreaType));
    AkaBox->setEditText(Text.Oem(area.Flags.Aka));
    GroupEdit->setText(Text.Oem(area.Group));
    // The description is decoded with the ANSI page, whereas name, AKA and group use the OEM page.
    // ReadValues encodes with the same split; mixing them up would garble characters beyond ASCII.
    DescEdit->setText(Text.Ansi(area.Desc));
    Choose(ChoiceRows[0], TwoWay(area.Flags.PassThru));
    Choose(ChoiceRows[1], ThreeWay(area.Visible));
    Choose(ChoiceRows[2], TwoWay(area.Flags.HideMsgs));
    Choose(ChoiceRows[3], ThreeWay(area.Rescan));
    Choose(ChoiceRows[4], TwoWay(area.Flags.StripPvt));
    KeepMsgsEdit->setText(QString::number(area.Flags.KeepMsgs));
    KeepDaysEdit->setText(QString::number(area.Flags.KeepDays));
    SkipMsgsEdit->setText(QString::number(area.Flags.SkipMsgs));
    AccessEdit->setText(QString::number(area.AccessLevel));
    FollowKeepMsgs();
}

void TSetFlagsDialog::Confirm() {
    // Read into a local, so that a refused attempt, which may have filled only some of the values,
    // does not touch Confirmed.
    TSetFlagsValues values;
    QString error;
    QWidget* field = nullptr;
    if (!ReadValues(values, error, field)) {
        TMessageBox::Error(this, error);
        // A refusal that belongs to no single control comes with a null field; the focus is then
        // left as it is.
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    Confirmed = values;
    accept();
}

// Checks in the order AKA, group, description, numbers, then the general rules, and stops at the
// first refusal. On false, v may be partly filled and only error and field are meaningful; on
// true, error and field are left untouched.
bool TSetFlagsDialog::ReadValues(TSetFlagsValues& v, QString& error, QWidget*& field) const {
    // Returns false itself, so that a check can set the message and the control and leave in one
    // statement.
    const auto fail = [&error, &field](QString message, QWidget* at) {
        error = std::move(message);
        field = at;
        return false;
    };

    const QString aka = AkaBox->currentText().trimmed();
    v.Aka = {AkaCheck->isChecked(), Text.ToOem(aka)};
    // A ticked but empty AKA skips the completion and goes on as an empty text; CheckAkaValue
    // still sees it at the end.
    if (v.Aka.Checked && !v.Aka.Text.empty()) {
        const std::optional<std::string> full = CompleteAddress(v.Aka.Text, D.MainAddress);
        if (!full) {
            QString message = QStringLiteral("'%1' is not a FidoNet address: type "
                                             "zone:net/node or zone:net/node.point")
                                  .arg(aka);
            if (!D.MainAddress.empty()) {
                // The address is put into this piece before it is joined to the message, so a "%1"
                // typed by the operator in the first part is not mistaken for a place marker.
                message += QStringLiteral(", or a short form that the main address %1 completes")
                               .arg(Text.Oem(D.MainAddress));
            }
            return fail(message + QLatin1Char('.'), AkaBox);
        }
        // From here on the full address replaces what was typed, so the later checks and Values()
        // see the completed form.
        v.Aka.Text = *full;
    }

    // Works on the typed text, not on the converted bytes, so that the message can quote the
    // character itself. An empty result means that nothing is lacking.
    const auto lacking = [this](const QString& text, bool ansi, const char* what) {
        const std::optional<TScreenText::TLacking> missing = Text.FirstLacking(text, ansi);
        if (!missing) {
            return QString();
        }
        const std::string& page =
            missing->InAnsiPage ? Settings.AnsiCodePage : Settings.OemCodePage;
        return QStringLiteral("The %1 holds the character '%2', which the code page %3 of the "
                              "configuration files lacks.")
            .arg(QString::fromLatin1(what), missing->Character, QString::fromStdString(page));
    };
    v.Group = {GroupCheck->isChecked(), Text.ToOem(GroupEdit->text())};
    if (v.Group.Checked) {
        const QString problem = lacking(GroupEdit->text(), false, "group");
        if (!problem.isEmpty()) {
            return fail(problem, GroupEdit);
        }
        // Only the group is set in this copy, so a refusal can be laid to GroupEdit. The same
        // check runs on all the values at the end, but there it cannot tell which control is at
        // fault.
        TSetFlagsValues groupOnly;
        groupOnly.Group = v.Group;
        const std::string rule = CheckFlagsValues(groupOnly, Settings);
        if (!rule.empty()) {
            return fail(Text.Message(rule), GroupEdit);
        }
    }
    v.Desc = {DescCheck->isChecked(), Text.ToAnsi(DescEdit->text())};
    if (v.Desc.Checked) {
        const QString problem = lacking(DescEdit->text(), true, "description");
        if (!problem.isEmpty()) {
            return fail(problem, DescEdit);
        }
        // What the writers would refuse at the next save: said now, while it can be mended.
        std::string word;
        // Tested in the OEM page, although the stored value is in the ANSI page. Only the returned
        // message matters here; word merely receives the call's other result.
        const std::string unwritable = DescriptionWord(Text.ToOem(DescEdit->text()),
                                                       Settings.Config.ParmaTosserCompatible, word);
        // An empty description is let through whatever DescriptionWord answers, so it can be used
        // to clear the text.
        if (!v.Desc.Text.empty() && !unwritable.empty()) {
            return fail(QStringLiteral("The description cannot be written so that it reads "
                                       "back: ") +
                            Text.Message(unwritable) + QLatin1Char('.'),
                        DescEdit);
        }
    }

    // The indexes follow the choices table in the constructor.
    v.PassThru = ChoiceOf(ChoiceRows[0]);
    v.Visible = ChoiceOf(ChoiceRows[1]);
    v.HideMsgs = ChoiceOf(ChoiceRows[2]);
    v.Rescan = ChoiceOf(ChoiceRows[3]);
    v.StripMsgs = ChoiceOf(ChoiceRows[4]);

    const std::pair<TMnemonicCheck*, QLineEdit*> numbers[] = {{KeepMsgsCheck, KeepMsgsEdit},
                                                              {KeepDaysCheck, KeepDaysEdit},
                                                              {SkipMsgsCheck, SkipMsgsEdit},
                                                              {AccessCheck, AccessEdit}};
    // Runs parallel to numbers: entry i here receives the text of the edit at entry i there, so
    // the two lists must keep the same order.
    TTextValue* targets[] = {&v.KeepMsgs, &v.KeepDays, &v.SkipMsgs, &v.Access};
    for (size_t i = 0; i < 4; ++i) {
        const auto& [box, edit] = numbers[i];
        *targets[i] = {box->isChecked(), edit->text().toStdString()};
        int32_t value = 0;
        // Only ticked fields have to hold an integer: "abc" is refused in a ticked Keep Days but
        // ignored in an unticked one. The parsed number is dropped, as the result carries the
        // text.
        if (targets[i]->Checked && !StrToInt32(targets[i]->Text, value)) {
            return fail(Text.Message(InvalidIntegerMessage(targets[i]->Text)), edit);
        }
    }

    // Whatever else the core would refuse.
    std::string rest = CheckFlagsValues(v, Settings);
    // Run only when the general check found nothing, so its message cannot replace an earlier one.
    if (rest.empty()) {
        rest = CheckAkaValue(v);
    }
    if (!rest.empty()) {
        return fail(Text.Message(rest), nullptr);
    }
    return true;
}

// Only the enabled state follows the box. The checked button stays checked, so unticking and
// ticking a row again brings back the same choice.
void TSetFlagsDialog::ChoiceRowToggled(TChoiceRow& row) {
    for (QRadioButton* button : row.Buttons) {
        if (button) {
            button->setEnabled(row.Check->isChecked());
        }
    }
}

void TSetFlagsDialog::SetValueEnabled(QWidget* control, bool enabled) {
    control->setEnabled(enabled);
    QPalette palette = control->palette();
    // Without a colour group, setColor applies to the active, inactive and disabled states alike,
    // so the background does not depend on focus.
    palette.setColor(QPalette::Base, enabled ? White : Silver);
    // The value stays readable on silver.
    palette.setColor(QPalette::Disabled, QPalette::Text, DisabledText);
    control->setPalette(palette);
    // The line edit inside an editable combo box is a widget of its own; it is given the palette
    // directly so that its background changes too.
    if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit()) {
        box->lineEdit()->setPalette(palette);
    }
}

void TSetFlagsDialog::ValueCheckToggled(QWidget* control, bool checked) {
    // Has to come before setFocus, because a disabled widget does not accept the focus.
    SetValueEnabled(control, checked);
    if (checked) {
        // Focused with its text selected, so that what is typed next replaces it.
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->selectAll();
        } else if (auto* box = qobject_cast<QComboBox*>(control); box && box->lineEdit()) {
            box->lineEdit()->selectAll();
        }
    }
}

// Keeps the rule that Skip Msgs is never left ticked while Keep Msgs is not. With both ticked,
// unticking Keep Msgs also unticks Skip Msgs; ticking Keep Msgs again makes Skip Msgs usable but
// does not restore its tick.
void TSetFlagsDialog::FollowKeepMsgs() {
    if (KeepMsgsCheck->isChecked()) {
        SkipMsgsCheck->setEnabled(true);
    } else {
        // Disabling alone would leave the tick, and ReadValues would still take the value as
        // wanted. Clearing it also sends toggled, which disables SkipMsgsEdit.
        SkipMsgsCheck->setChecked(false);
        SkipMsgsCheck->setEnabled(false);
    }
}

void TSetFlagsDialog::Choose(TChoiceRow& row, TFlagChoice choice) {
    // Relies on TFlagChoice being numbered like the button columns: On 0, Off 1, None 2.
    size_t index = static_cast<size_t>(choice);
    if (index >= row.Buttons.size() || row.Buttons[index] == nullptr) {
        // Falls back to On, the one button that all rows are sure to have. None on a row such as
        // PassThru gives index 2, finds a null button and so checks button 0.
        index = 0;
    }
    row.Buttons[index]->setChecked(true);
}

// The reverse of Choose. The choice is read even when the box is unticked, so users of the value
// must look at Checked first.
TChoiceValue TSetFlagsDialog::ChoiceOf(const TChoiceRow& row) {
    TChoiceValue value;
    value.Checked = row.Check->isChecked();
    const int chosen = row.Group->checkedId();
    // Id 0 means On, and so does -1, which the group gives when no button is checked.
    value.Choice = chosen == 1   ? TFlagChoice::Off
                   : chosen == 2 ? TFlagChoice::None
                                 : TFlagChoice::On;
    return value;
}
