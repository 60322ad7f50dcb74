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

class TFSetup : public QDialog {
    Q_OBJECT
public:
    // settings and host are the program's and outlive the dialog.
    TFSetup(TSettings& settings, THost& host, QWidget* parent = nullptr);
    ~TFSetup() override;

    // Activation: fills every control from the settings.
    void FormCreate();
    // "Use ParmaTosser" ticked or cleared by the operator.
    void CPTCompClick();
    // "SqaFix Config" ticked or cleared.
    void CSFCfgClick();
    // OK: stores the controls into the settings and closes the dialog as confirmed.
    void BitBtn1Click();

    // The filter lists of the browse buttons' file dialogs, as the operator sees them; the
    // second entry is chosen when a file dialog opens. The first entry shows every file.
    static QStringList ConfigFilters();
    static QStringList ProgramFilters();

    QTabWidget* PageControl1;
    QWidget* TabSheet1; // "Files"
    QWidget* TabSheet2; // "Windows"
    QWidget* TabSheet3; // "Misc"

    QLabel* Label1;
    QLineEdit* ESqshCfg;
    QCheckBox* CPTComp;
    QCheckBox* CSFCfg;
    QLineEdit* ESFCfg;
    QLabel* Label2;
    QLineEdit* EExtEdit;
    // The browse buttons inside the three file-name fields.
    QAction* ESqshCfgBrowse;
    QAction* ESFCfgBrowse;
    QAction* EExtEditBrowse;

    QCheckBox* CheckBox7;
    QCheckBox* CheckBox8;
    QCheckBox* CheckBox9;
    QCheckBox* CheckBox10;
    QLabel* Label3;
    QLineEdit* EML;
    QCheckBox* CheckBox11;
    QLabel* Label4;
    QLineEdit* EBakExt;

    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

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
    // ESFCfg enabled and white, or disabled and silver.
    void SetSqaFixFieldEnabled(bool enabled);
    // The key preview of the dialog: true when the key was used.
    bool FormKeyDown(QKeyEvent* key);

    TSettings& Settings;
    THost& Host;
    bool Previewing = false;
};
