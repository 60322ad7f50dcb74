// The Setup dialog: the configuration files, the outside editor, ParmaTosser mode and the
// conversion and backup options, shown from the settings and stored back on OK.
#pragma once

#include <QDialog>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class THost;
struct TSettings;

class TSetupDialog : public QDialog {
    Q_OBJECT
public:
    // settings and host are the program's and outlive the dialog.
    TSetupDialog(TSettings& settings, THost& host, QWidget* parent = nullptr);
    ~TSetupDialog() override;

    // Activation: fills every control from the settings.
    void FillFromSettings();
    // "Use ParmaTosser" ticked or cleared by the operator.
    void ParmaTosserToggled();
    // "SqaFix Config" ticked or cleared.
    void SqaFixConfigToggled();
    // OK: stores the controls into the settings and closes the dialog as confirmed. Refused,
    // with a message naming the path, while the Squish configuration named (and the SqaFix one,
    // when SqaFix is used) is no file that can be read: the reading that follows would fail.
    void AcceptSettings();
    // The first start: a line above the pages says what the dialog needs, and the Squish path
    // has the focus.
    void SetFirstRun(bool firstRun);
    // The settings file the dialog reads from and saves to, as shown to the operator.
    void ShowSettingsFile(const QString& file);

    // The filter lists of the browse buttons' file dialogs, as the operator sees them; the
    // second entry is chosen when a file dialog opens. The first entry shows every file.
    static QStringList ConfigFilters();
    static QStringList ProgramFilters();

    QLabel* FirstRunNote; // shown on the first start only
    QTabWidget* Pages;
    QWidget* FilesPage;   // "Files"
    QWidget* WindowsPage; // "Windows"
    QWidget* MiscPage;    // "Misc"

    QLabel* SquishConfigLabel;
    QLineEdit* SquishConfigEdit;
    QCheckBox* ParmaTosserCheck;
    QCheckBox* SqaFixConfigCheck;
    QLineEdit* SqaFixConfigEdit;
    QLabel* ExternalEditorLabel;
    QLineEdit* ExternalEditorEdit;
    // The browse buttons inside the three file-name fields.
    QAction* SquishConfigBrowse;
    QAction* SqaFixConfigBrowse;
    QAction* ExternalEditorBrowse;

    QCheckBox* ShowDefaultFlagsCheck;
    QCheckBox* OrphansCheck;
    QCheckBox* ShortToFullCheck;
    QCheckBox* FullToShortCheck;
    QLabel* MaxLineLengthLabel;
    QLineEdit* MaxLineLengthEdit;
    QCheckBox* AddBackupExtensionCheck;
    QLabel* BackupExtensionLabel;
    QLineEdit* BackupExtensionEdit;

    // "Settings file: ..." under the pages, selectable so that the path can be copied.
    QLabel* SettingsFileLabel;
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
    // A file-name field with its browse button, which fills the field from a file dialog.
    QAction* AddBrowseButton(QLineEdit* field, const QStringList& filters);
    void Browse(QLineEdit* field, const QStringList& filters);
    // SqaFixConfigEdit enabled and white, or disabled and silver.
    void SetSqaFixFieldEnabled(bool enabled);
    // True when field names a configuration file that can be read; otherwise says why (what
    // names the file) and gives the field the focus.
    bool ConfigFileReadable(QLineEdit* field, const QString& what);
    // The key preview of the dialog: true when the key was used.
    bool KeyPreview(QKeyEvent* key);

    TSettings& Settings;
    THost& Host;
    bool Previewing = false;
};
