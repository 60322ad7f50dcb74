// The Set Flags dialog: the Squish flags and SqaFix properties of the current area or of every
// marked area, each applied only when the check box in front of it is ticked.
#pragma once

#include "edits/flags.h"
#include "ui/dialogs/mnemonicbuttons.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TScreenText;
struct Datas;
struct TArea;
struct TSettings;

class TSetFlagsDialog : public QDialog {
    Q_OBJECT
public:
    // Built once, after start-up: the Group, Desc, Visible, Rescan and Access Level boxes can be
    // ticked only when SqaFix was in use then (Visible, Rescan and Access Level not in
    // ParmaTosser mode, which writes them nowhere), and the AKA list offers the node's
    // addresses read then. d, settings and text are the program's and outlive the dialog.
    TSetFlagsDialog(const Datas& d, const TSettings& settings, const TScreenText& text,
                    QWidget* parent = nullptr);
    ~TSetFlagsDialog() override;

    // Opens modally on area, or on every marked area when area is nullptr, after filling the
    // values (the boxes stay as the operator left them). True when confirmed; Values() then
    // holds what to apply.
    bool Edit(const TArea* area);
    // The fillings of an opening: empty values for every marked area, or area's values.
    void FillForAllMarked();
    void FillFromArea(const TArea& area);
    // OK: the values are checked; one that cannot be applied is reported, its field gets the
    // focus and the dialog stays open. Otherwise the dialog closes as confirmed.
    void Confirm();
    // The values of the last confirmed opening: texts in the files' code pages, an AKA in full
    // form.
    const TSetFlagsValues& Values() const { return Confirmed; }

    QLabel* InformationBand;
    QLabel* NameCaption; // "Name:"
    QLabel* NameLabel;
    QLabel* TypeCaption; // "Type:"
    QLabel* TypeLabel;
    QLabel* GeneralBand;
    QLabel* FlagsBand;

    TMnemonicCheck* AkaCheck;
    QComboBox* AkaBox;
    TMnemonicCheck* GroupCheck;
    QLineEdit* GroupEdit;
    TMnemonicCheck* DescCheck;
    QLineEdit* DescEdit;

    TMnemonicCheck* PassThruCheck;
    QRadioButton* PassThruOn;
    QRadioButton* PassThruOff;
    TMnemonicCheck* VisibleCheck;
    QRadioButton* VisibleOn;
    QRadioButton* VisibleOff;
    QRadioButton* VisibleNone;
    TMnemonicCheck* HideMsgsCheck;
    QRadioButton* HideMsgsOn;
    QRadioButton* HideMsgsOff;
    TMnemonicCheck* RescanCheck;
    QRadioButton* RescanOn;
    QRadioButton* RescanOff;
    QRadioButton* RescanNone;
    TMnemonicCheck* StripMsgsCheck;
    QRadioButton* StripMsgsOn;
    QRadioButton* StripMsgsOff;

    TMnemonicCheck* KeepMsgsCheck;
    QLineEdit* KeepMsgsEdit;
    TMnemonicCheck* KeepDaysCheck;
    QLineEdit* KeepDaysEdit;
    TMnemonicCheck* SkipMsgsCheck;
    QLineEdit* SkipMsgsEdit;
    TMnemonicCheck* AccessCheck;
    QLineEdit* AccessEdit;

    QPushButton* OkButton;
    QPushButton* CancelButton;

signals:
    // F1: the help topic of the dialog.
    void HelpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row of radio buttons: its box, its buttons (On, Off and, for Visible and Rescan, None)
    // in one exclusive group.
    struct TChoiceRow {
        TMnemonicCheck* Check;
        std::array<QRadioButton*, 3> Buttons;
        QButtonGroup* Group;
    };
    void ChoiceRowToggled(TChoiceRow& row);
    // A value control enabled and white, or disabled and silver.
    static void SetValueEnabled(QWidget* control, bool enabled);
    // A box with a text: its control follows it and takes the focus when it is ticked.
    void ValueCheckToggled(QWidget* control, bool checked);
    // Skip Msgs follows Keep Msgs: usable only while Keep Msgs is ticked.
    void FollowKeepMsgs();
    static void Choose(TChoiceRow& row, TFlagChoice choice);
    static TChoiceValue ChoiceOf(const TChoiceRow& row);
    // The values as the controls hold them, or the message of the first that cannot be
    // applied with the control to correct it.
    bool ReadValues(TSetFlagsValues& values, QString& error, QWidget*& field) const;
    bool KeyPreview(QKeyEvent* key);

    const Datas& D;
    const TSettings& Settings;
    const TScreenText& Text;
    std::array<TChoiceRow, 5> ChoiceRows{}; // PassThru, Visible, HideMsgs, Rescan, StripMsgs
    TSetFlagsValues Confirmed;
    bool Previewing = false;
};
