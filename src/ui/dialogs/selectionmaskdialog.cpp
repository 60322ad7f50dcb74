/*
 * Lets the operator switch on any of 25 criteria, fill in their values and choose an action, and
 * turns the result into a TMask. A constant table drives everything: row i describes the controls
 * held in Criteria[i] and names the TMask member they fill, so the two must keep the same order.
 * The constructor builds the controls from the rows, and CriterionToggled ties each value to its
 * check box. OK passes through AcceptMask, which refuses texts the code page cannot hold; after
 * that the caller collects the outcome with ReadMask and Action. A fresh opening clears the check
 * boxes again, so the outcome has to be read before the next one.
 */
#include "ui/dialogs/selectionmaskdialog.h"

#include "ui/messagebox.h"
#include "ui/panels.h"
#include "ui/screentext.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Decides the controls a criterion gets and which member pointer of its row is used: Text and Find
// have an edit field, Type a combo box, Count an edit field with an operator combo box, Flag an
// On/Off pair.
enum class TKind { Text, Type, Count, Find, Flag };
// The titled box a criterion belongs to. Only Count rows are placed by it, since counts occur in
// two boxes; the other kinds each have a fixed place in the constructor.
enum class TBox { General, LinksLists, Flags };

// One criterion: where its controls go, what its check box says, and its field of TMask.
struct TCriterionEntry {
    const char* Stem;    // object names: <Stem>Check, <Stem>Edit, <Stem>Combo, <Stem>OnRadio ...
    const char* Caption; // the check box
    const char* Label;   // the criterion named in a message
    TKind Kind;
    TBox Box;
    // The check box is disabled when the dialog is created without SqaFix.
    bool SqaFixOnly;
    bool Ansi; // compared with the description, which is in the ANSI code page
    // Exactly one of the four member pointers is set, the one that fits Kind. ReadMask picks the
    // pointer by Kind without testing it, so a row whose kind and pointer disagree would go
    // through a null member pointer.
    TStringMask TMask::*TextField;
    TTypeMask TMask::*TypeField;
    TCountMask TMask::*CountField;
    TFlagMask TMask::*FlagField;
};

// The row builders keep Kind and member pointer in step. They fill the struct by position, so a
// new field in TCriterionEntry has to be added in each builder and in the Type row, which is
// written out by hand.
constexpr TCriterionEntry TextRow(const char* stem, const char* caption, const char* label,
                                  TStringMask TMask::*field, bool sqaFixOnly = false,
                                  bool ansi = false) {
    return {stem, caption, label,   TKind::Text, TBox::General, sqaFixOnly,
            ansi, field,   nullptr, nullptr,     nullptr};
}
// The caption is the same for each list because the box stands beside that list's count; the label
// tells the lists apart in a message.
constexpr TCriterionEntry FindRow(const char* stem, const char* label, TStringMask TMask::*field,
                                  bool sqaFixOnly = false) {
    return {stem,  "Find:", label,   TKind::Find, TBox::LinksLists, sqaFixOnly,
            false, field,   nullptr, nullptr,     nullptr};
}
// The one builder that takes the box: link counts go to Links Lists, the Keep, Skip and Access
// Level numbers to Flags.
constexpr TCriterionEntry CountRow(const char* stem, const char* caption, const char* label,
                                   TBox box, TCountMask TMask::*field, bool sqaFixOnly = false) {
    return {stem,  caption, label,   TKind::Count, box,    sqaFixOnly,
            false, nullptr, nullptr, field,        nullptr};
}
constexpr TCriterionEntry FlagRow(const char* stem, const char* caption, const char* label,
                                  TFlagMask TMask::*field, bool sqaFixOnly = false) {
    return {stem,  caption, label,   TKind::Flag, TBox::Flags, sqaFixOnly,
            false, nullptr, nullptr, nullptr,     field};
}

// Every criterion, in the order of TMask.
const std::array<TCriterionEntry, 25> CriterionTable{{
    TextRow("Name", "&Name", "Name", &TMask::NameMask),
    {"Type", "Typ&e", "Type", TKind::Type, TBox::General, false, false, nullptr, &TMask::TypeMask,
     nullptr, nullptr},
    TextRow("Aka", "&AKA", "AKA", &TMask::AkaMask),
    TextRow("Group", "&Group", "Group", &TMask::GroupMask, true),
    TextRow("Desc", "&Desc", "Desc", &TMask::DescMask, true, true),
    CountRow("Links", "&Links", "Links", TBox::LinksLists, &TMask::LinksCount),
    FindRow("LinksFind", "Find (Links)", &TMask::LinksFind),
    CountRow("ReadOnly", "R/&O Links", "R/O Links", TBox::LinksLists, &TMask::ReadOnlyCount),
    FindRow("ReadOnlyFind", "Find (R/O Links)", &TMask::ReadOnlyFind),
    CountRow("SeenBy", "Seen&By Links", "SeenBy Links", TBox::LinksLists, &TMask::SeenByCount),
    FindRow("SeenByFind", "Find (SeenBy Links)", &TMask::SeenByFind),
    CountRow("Update", "&Update Links", "Update Links", TBox::LinksLists, &TMask::UpdateCount),
    FindRow("UpdateFind", "Find (Update Links)", &TMask::UpdateFind),
    CountRow("Passive", "&Passive Links", "Passive Links", TBox::LinksLists, &TMask::PassiveCount,
             true),
    FindRow("PassiveFind", "Find (Passive Links)", &TMask::PassiveFind, true),
    FlagRow("PassThru", "Pass&Thru", "PassThru", &TMask::PassThruMask),
    FlagRow("HideMsgs", "&Hide Msgs", "Hide Msgs", &TMask::HideMsgsMask),
    FlagRow("StripPvt", "&Strip Msgs", "Strip Msgs", &TMask::StripPvtMask),
    FlagRow("Visible", "&Visible", "Visible", &TMask::VisibleMask, true),
    FlagRow("Rescan", "&Rescan", "Rescan", &TMask::RescanMask, true),
    FlagRow("Orphan", "Orphaned &X", "Orphaned", &TMask::OrphanMask),
    CountRow("KeepMsgs", "Keep &Msgs", "Keep Msgs", TBox::Flags, &TMask::KeepMsgsMask),
    CountRow("KeepDays", "Keep Da&ys", "Keep Days", TBox::Flags, &TMask::KeepDaysMask),
    CountRow("SkipMsgs", "S&kip Msgs", "Skip Msgs", TBox::Flags, &TMask::SkipMsgsMask),
    CountRow("AccessLevel", "A&ccess Level", "Access Level", TBox::Flags, &TMask::AccessLevelMask,
             true),
}};

// ReadMask hands the selected text itself to OperatorCode, so a wording changed here must also be
// known there; otherwise the previous operator stays in the mask.
const char* const OperatorTexts[] = {"Equal", "Less", "Greater", "Not Equal"};
// Translated back by text through MaskTypeCode, under the same condition as the operators.
const char* const TypeTexts[] = {"Echo", "Mail", "Bad", "Dupes"};
// The actions in the order of TMaskAction, with the object names of their radio buttons.
const char* const ActionTexts[] = {"Mark", "Unmark", "Invert", "AND", "XOR"};
// Runs parallel to ActionTexts: the same index serves both arrays and becomes the button id.
const char* const ActionNames[] = {"MarkRadio", "UnmarkRadio", "InvertRadio", "AndRadio",
                                   "XorRadio"};

const QColor ValueWhite(Qt::white);
const QColor ValueSilver(192, 192, 192);

QString Latin(const char* text) {
    return QString::fromLatin1(text);
}

// Joins an object name: "Links" and "OpCombo" give "LinksOpCombo".
QString Name(const char* stem, const char* kind) {
    return Latin(stem) + Latin(kind);
}

// White while the control can be used, silver while it cannot.
void PaintValueControl(QWidget* control) {
    // Base colours the edit fields and Button the combo boxes, so both roles are set and one
    // function serves both. Qt picks the colour group from the enabled state, so one call at
    // creation is enough and CriterionToggled need not repaint anything.
    QPalette palette = control->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, ValueWhite);
        palette.setColor(group, QPalette::Button, ValueWhite);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, ValueSilver);
    palette.setColor(QPalette::Disabled, QPalette::Button, ValueSilver);
    control->setPalette(palette);
    control->setAutoFillBackground(true);
}

// The first character of text that the code page cannot hold (converting it gives back
// something else), or an empty text.
QString MissingCharacter(const TScreenText& screen, const QString& text, bool ansi) {
    // The whole text is tried first; the search for the culprit runs only when the round trip
    // changed something.
    const QString back = ansi ? screen.Ansi(screen.ToAnsi(text)) : screen.Oem(screen.ToOem(text));
    if (back == text) {
        return {};
    }
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane takes two UTF-16 units and must be tested as a
        // whole. For "a" followed by an emoji, i = 0 tests one unit and i = 1 tests two, so the
        // message can show the complete emoji. A high surrogate at the very end counts as one
        // unit.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, length);
        const QString oneBack =
            ansi ? screen.Ansi(screen.ToAnsi(one)) : screen.Oem(screen.ToOem(one));
        if (oneBack != one) {
            return one;
        }
        i += length;
    }
    // Each character survived alone but the text as a whole did not. Returning the text keeps the
    // result non-empty, since an empty one means that nothing is missing.
    return text;
}

} // namespace

TSelectionMaskDialog::TSelectionMaskDialog(bool sqaFixPresent, const TScreenText& text,
                                           QWidget* parent)
    : TKeyPreviewDialog(SelectionMaskHelpTopic, parent), Text(text) {
    setObjectName(QStringLiteral("SelectionMaskDialog"));
    setWindowTitle(QStringLiteral("Select Mask"));
    setModal(true);

    auto* general = new QWidget;
    auto* generalGrid = new QGridLayout(general);
    auto* links = new QWidget;
    auto* linksGrid = new QGridLayout(links);
    auto* flags = new QWidget;
    auto* flagsLayout = new QHBoxLayout(flags);
    auto* flagRows = new QGridLayout;
    auto* numberRows = new QGridLayout;
    flagsLayout->addLayout(flagRows);
    flagsLayout->addSpacing(16);
    flagsLayout->addLayout(numberRows);
    flagsLayout->addStretch(1);

    // Sized before the loop because c refers into it and CriterionToggled already reads
    // Criteria[i] while the controls are being built.
    Criteria.resize(CriterionTable.size());
    int generalRow = 0;
    // Starts at -1 because a count steps it before use, leaving it on the count's row for the Find
    // criterion that follows. Links moves it to 0 and LinksFind joins row 0; ReadOnly then moves
    // it to 1. The other counters hold the next free row.
    int linksRow = -1;
    int flagRow = 0;
    int numberRow = 0;
    for (size_t i = 0; i < CriterionTable.size(); ++i) {
        const TCriterionEntry& entry = CriterionTable[i];
        TCriterion& c = Criteria[i];
        // Created without a parent; adding it to a grid below makes it a child of the widget that
        // grid belongs to.
        c.Check = new QCheckBox(Latin(entry.Caption));
        c.Check->setObjectName(Name(entry.Stem, "Check"));

        switch (entry.Kind) {
        case TKind::Text:
            c.Edit = new QLineEdit;
            c.Edit->setObjectName(Name(entry.Stem, "Edit"));
            generalGrid->addWidget(c.Check, generalRow, 0);
            generalGrid->addWidget(c.Edit, generalRow, 1);
            ++generalRow;
            break;
        case TKind::Type:
            c.Combo = new QComboBox;
            c.Combo->setObjectName(Name(entry.Stem, "Combo"));
            for (const char* type : TypeTexts) {
                c.Combo->addItem(Latin(type));
            }
            generalGrid->addWidget(c.Check, generalRow, 0);
            generalGrid->addWidget(c.Combo, generalRow, 1, Qt::AlignLeft);
            ++generalRow;
            break;
        case TKind::Count: {
            c.Edit = new QLineEdit;
            c.Edit->setObjectName(Name(entry.Stem, "Edit"));
            c.Edit->setFixedWidth(56);
            c.Combo = new QComboBox;
            c.Combo->setObjectName(Name(entry.Stem, "OpCombo"));
            for (const char* op : OperatorTexts) {
                c.Combo->addItem(Latin(op));
            }
            QGridLayout* grid = entry.Box == TBox::LinksLists ? linksGrid : numberRows;
            // Stepped before use for the links and after use for the numbers, matching the
            // starting values -1 and 0.
            const int row = entry.Box == TBox::LinksLists ? ++linksRow : numberRow++;
            grid->addWidget(c.Check, row, 0);
            grid->addWidget(c.Edit, row, 1);
            grid->addWidget(c.Combo, row, 2);
            break;
        }
        case TKind::Find:
            // On the row of its list's count.
            c.Edit = new QLineEdit;
            c.Edit->setObjectName(Name(entry.Stem, "Edit"));
            // Relies on the table listing each Find row straight after its Count row; moved
            // elsewhere, it would land beside another list.
            linksGrid->addWidget(c.Check, linksRow, 3);
            linksGrid->addWidget(c.Edit, linksRow, 4);
            break;
        case TKind::Flag: {
            c.OnRadio = new QRadioButton(QStringLiteral("On"));
            c.OnRadio->setObjectName(Name(entry.Stem, "OnRadio"));
            c.OffRadio = new QRadioButton(QStringLiteral("Off"));
            c.OffRadio->setObjectName(Name(entry.Stem, "OffRadio"));
            // Each pair is a choice of its own.
            auto* pair = new QButtonGroup(this);
            // The flag radio buttons all share one parent, where Qt would allow just one of them
            // to be checked. The group limits the exclusion to this pair.
            pair->addButton(c.OnRadio);
            pair->addButton(c.OffRadio);
            // A pair starts with an answer, so switching the criterion on without touching the
            // radio buttons means On.
            c.OnRadio->setChecked(true);
            flagRows->addWidget(c.Check, flagRow, 0);
            flagRows->addWidget(c.OnRadio, flagRow, 1);
            flagRows->addWidget(c.OffRadio, flagRow, 2);
            ++flagRow;
            break;
        }
        }
        for (QWidget* value : {static_cast<QWidget*>(c.Edit), static_cast<QWidget*>(c.Combo)}) {
            // A criterion has only the controls of its kind and the other pointers are null, hence
            // the test here and in CriterionToggled.
            if (value != nullptr) {
                PaintValueControl(value);
            }
        }

        // toggled also reports changes made by code, so the reset in showEvent disables the value
        // controls through this same path.
        connect(c.Check, &QCheckBox::toggled, this,
                [this, i](bool on) { CriterionToggled(i, on); });
        // Switched on by the operator: the value is typed next.
        connect(c.Check, &QCheckBox::clicked, this, [this, i](bool on) {
            // clicked is not sent by setChecked, so resetting the boxes does not move the focus.
            // It comes after toggled, so the value control is already enabled and able to take the
            // focus.
            if (!on) {
                return;
            }
            const TCriterion& crit = Criteria[i];
            if (crit.Edit != nullptr) {
                crit.Edit->setFocus(Qt::OtherFocusReason);
                // Text left from earlier is selected, so typing replaces it.
                crit.Edit->selectAll();
            } else if (crit.Combo != nullptr) {
                // A flag has neither control, so the focus stays on its check box.
                crit.Combo->setFocus(Qt::OtherFocusReason);
            }
        });
        // A new check box is already off and sends no toggled signal, so the value controls are
        // disabled by a direct call.
        CriterionToggled(i, false);
        // Without SqaFix at start-up nothing supplies these values.
        if (entry.SqaFixOnly && !sqaFixPresent) {
            c.Check->setEnabled(false);
        }
    }
    // The Find fields take the spare width; the count fields keep their fixed one.
    linksGrid->setColumnStretch(4, 1);
    linksGrid->setColumnMinimumWidth(3, 50);
    generalGrid->setColumnStretch(1, 1);

    // Only the title bars are blue: the groups' insides have the dialog's own colour.
    for (QWidget* content : {general, links, flags}) {
        QPalette own = content->palette();
        own.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        content->setPalette(own);
        // A child widget does not paint its window colour by itself; without this the box behind
        // would show through.
        content->setAutoFillBackground(true);
    }
    GeneralBox = new TTitledBox(QStringLiteral("General"), general, 360, this);
    GeneralBox->setObjectName(QStringLiteral("GeneralBox"));
    LinksListsBox = new TTitledBox(QStringLiteral("Links Lists"), links, 360, this);
    LinksListsBox->setObjectName(QStringLiteral("LinksListsBox"));
    FlagsBox = new TTitledBox(QStringLiteral("Flags"), flags, 360, this);
    FlagsBox->setObjectName(QStringLiteral("FlagsBox"));

    auto* actionBox = new QGroupBox(QStringLiteral("Act&ion"), this);
    actionBox->setObjectName(QStringLiteral("ActionBox"));
    auto* actionLayout = new QVBoxLayout(actionBox);
    ActionGroup = new QButtonGroup(this);
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    for (int id = 0; id < static_cast<int>(std::size(ActionTexts)); ++id) {
        auto* radio = new QRadioButton(Latin(ActionTexts[id]), actionBox);
        radio->setObjectName(Latin(ActionNames[id]));
        // The id equals the index and the TMaskAction value, which lets Action cast it back: id 2
        // is "Invert", the third action.
        ActionGroup->addButton(radio, id);
        actionLayout->addWidget(radio);
    }
    ActionGroup->button(static_cast<int>(TMaskAction::Mark))->setChecked(true);

    OkButton = new QPushButton(QStringLiteral("OK"), this);
    SetEnterButton(OkButton);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // With auto-default on, Cancel would take over as default button whenever it had the focus.
    CancelButton->setAutoDefault(false);
    // Not connected to accept directly, so that the texts are checked before the dialog closes.
    connect(OkButton, &QPushButton::clicked, this, &TSelectionMaskDialog::AcceptMask);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QVBoxLayout;
    groups->addWidget(GeneralBox);
    groups->addWidget(LinksListsBox);
    groups->addWidget(FlagsBox);
    auto* side = new QVBoxLayout;
    side->addWidget(actionBox);
    side->addStretch(1);
    side->addWidget(OkButton);
    side->addWidget(CancelButton);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(groups, 1);
    layout->addLayout(side);
}

// Changes only whether the values can be used, not what they hold: switching a criterion off and
// on again brings back what was entered.
void TSelectionMaskDialog::CriterionToggled(size_t index, bool on) {
    const TCriterion& c = Criteria[index];
    for (QWidget* value : {static_cast<QWidget*>(c.Edit), static_cast<QWidget*>(c.Combo),
                           static_cast<QWidget*>(c.OnRadio), static_cast<QWidget*>(c.OffRadio)}) {
        if (value != nullptr) {
            value->setEnabled(on);
        }
    }
}

// Starts from previous and writes every criterion of the table, values of switched-off ones
// included; only Enabled tells whether a criterion counts. What remains of previous is a type or
// operator whose text has no code, and anything in TMask outside the table.
TMask TSelectionMaskDialog::ReadMask(const TMask& previous) const {
    TMask mask = previous;
    for (size_t i = 0; i < CriterionTable.size(); ++i) {
        const TCriterionEntry& entry = CriterionTable[i];
        const TCriterion& c = Criteria[i];
        // A check box disabled for good is off, so its criterion is too.
        const uint8_t enabled = c.Check->isChecked() ? 1 : 0;
        switch (entry.Kind) {
        case TKind::Text:
        case TKind::Find: {
            TStringMask& m = mask.*entry.TextField;
            m.Enabled = enabled;
            // The description is compared in the ANSI code page and the other texts in the OEM
            // one. For enabled criteria AcceptMask has already turned back texts that this
            // conversion would alter.
            m.Text = entry.Ansi ? Text.ToAnsi(c.Edit->text()) : Text.ToOem(c.Edit->text());
            break;
        }
        case TKind::Type: {
            TTypeMask& m = mask.*entry.TypeField;
            m.Enabled = enabled;
            // Without a code for the text the value from previous stays.
            if (const auto type = MaskTypeCode(c.Combo->currentText().toStdString())) {
                m.Value = *type;
            }
            break;
        }
        case TKind::Count: {
            TCountMask& m = mask.*entry.CountField;
            m.Enabled = enabled;
            m.Value = MaskNumber(c.Edit->text().toStdString());
            if (const auto op = OperatorCode(c.Combo->currentText().toStdString())) {
                m.Op = *op;
            }
            break;
        }
        case TKind::Flag: {
            TFlagMask& m = mask.*entry.FlagField;
            m.Enabled = enabled;
            m.On = c.OnRadio->isChecked() ? 1 : 0;
            break;
        }
        }
    }
    return mask;
}

// checkedId gives -1 when no button is checked; that, like an id outside 0 to 4, is taken as Mark.
TMaskAction TSelectionMaskDialog::Action() const {
    const int id = ActionGroup->checkedId();
    return id >= 0 && id < static_cast<int>(std::size(ActionTexts)) ? static_cast<TMaskAction>(id)
                                                                    : TMaskAction::Mark;
}

void TSelectionMaskDialog::AcceptMask() {
    // A character the files' code page lacks would be turned into "?", which matches any
    // character: the mask would mark areas the text does not name.
    for (size_t i = 0; i < CriterionTable.size(); ++i) {
        const TCriterionEntry& entry = CriterionTable[i];
        const TCriterion& c = Criteria[i];
        // Only texts that are switched on can hold up OK; a leftover in a disabled field is
        // ignored.
        if ((entry.Kind != TKind::Text && entry.Kind != TKind::Find) || !c.Check->isChecked()) {
            continue;
        }
        const QString missing = MissingCharacter(Text, c.Edit->text(), entry.Ansi);
        if (!missing.isEmpty()) {
            TMessageBox::Error(this, QStringLiteral("The %1 text holds \"%2\", a character the "
                                                    "code page of the configuration lacks: no "
                                                    "area can match it. Type the text without it.")
                                         .arg(Latin(entry.Label), missing));
            // Stops at the first faulty text in table order and leaves the dialog open with the
            // cursor there. A second faulty text is reported at the next OK.
            c.Edit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    accept();
}

void TSelectionMaskDialog::showEvent(QShowEvent* event) {
    // Each opening starts with no criterion and the action "Mark"; a window-system show (the
    // dialog coming back from being minimised) keeps what the operator chose.
    if (!event->spontaneous()) {
        for (const TCriterion& c : Criteria) {
            // Only the check boxes and the action are reset. Texts, operators and On/Off choices
            // stay in their disabled controls and reappear when the criterion is switched on.
            c.Check->setChecked(false);
        }
        ActionGroup->button(static_cast<int>(TMaskAction::Mark))->setChecked(true);
        // The first table row, Name, does not depend on SqaFix, so its box is enabled and can take
        // the focus.
        Criteria.front().Check->setFocus(Qt::OtherFocusReason);
    }
    TKeyPreviewDialog::showEvent(event);
}

bool TSelectionMaskDialog::eventFilter(QObject* watched, QEvent* event) {
    // A mnemonic switches its box at once (not after the pressed look of a click), so text
    // typed straight after it reaches the field.
    if (event->type() == QEvent::Shortcut) {
        // Null for a shortcut sent to something other than a check box; such an event goes on to
        // the base class.
        auto* box = qobject_cast<QCheckBox*>(watched);
        if (box != nullptr && box->window() == this && box->isEnabled()) {
            // The focus must come before the click: the clicked handler moves it on to the value
            // field, and the reverse order would pull it back to the box.
            box->setFocus(Qt::ShortcutFocusReason);
            box->click();
            // Ends the event here. Passed on, it would make the check box perform its own click
            // and undo the switch just made.
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The window test confines the preview to this dialog's own widgets, leaving alone keys
        // typed in another window such as the error message. A key that KeyPreview reports as
        // handled does not reach the widget.
        if (widget != nullptr && widget->window() == this &&
            KeyPreview(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return TKeyPreviewDialog::eventFilter(watched, event);
}
