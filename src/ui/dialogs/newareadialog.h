// The New Area dialog: type, tag, message base path (typed, browsed for, or made from the path
// template of the settings), Squish option words, address, links, the file of the Squish set
// it goes to, and the SqaFix group and description. OK is taken only when the core would take
// the area.
#pragma once

#include "edits/newarea.h"

#include <QDialog>

#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class THost;
class TScreenText;
struct Datas;
struct TSettings;

inline constexpr int NewAreaHelpTopic = 11;

class TNewAreaDialog : public QDialog {
    Q_OBJECT
public:
    // d, settings, host and text are the program's and outlive the dialog.
    TNewAreaDialog(const Datas& d, TSettings& settings, THost& host, const TScreenText& text,
                   QWidget* parent = nullptr);

    // Empties the controls for a new area of the configuration read now: the address box
    // holds the node's addresses (the main one chosen), the file box the files of the Squish
    // set (the main one chosen), the template the settings' one.
    void Prepare(const std::vector<std::string>& setFiles);
    // The area asked for, typed texts in the configuration's code pages.
    TNewAreaParams Params() const;
    // The path template as typed (the settings' page).
    std::string PathTemplate() const;
    // OK: the core checks the area; the dialog closes as confirmed only when it passes, else
    // the reason is shown and the dialog stays open. A changed path template is kept in the
    // settings.
    void AcceptArea();
    // The tag or the template was edited: the path follows the template until it is typed.
    void UpdatePathFromTemplate();
    // The type was chosen: group and description are open only where they are written.
    void TypeChanged();

    QComboBox* TypeBox;
    QLineEdit* TagEdit;
    QLineEdit* PathEdit;
    QAction* PathEditBrowse;
    QLineEdit* PathTemplateEdit;
    QLineEdit* OptionWordsEdit;
    QComboBox* AkaBox;
    QLineEdit* LinksEdit;
    QComboBox* FileBox;
    QLineEdit* GroupEdit;
    QLineEdit* DescEdit;
    QLabel* SqaFixNote; // says where group and description go, or that they go nowhere
    QPushButton* OkButton;
    QPushButton* CancelButton;

signals:
    void HelpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BrowsePath();

    const Datas& D;
    TSettings& Settings;
    THost& Host;
    const TScreenText& Text;
    std::vector<std::string> SetFiles;
    bool PathTyped = false; // the operator typed or browsed the path: the template stops
    bool Updating = false;  // the dialog itself is writing the path
};

// Addresses typed into one field, separated by blanks, tabs, commas or semicolons.
TStringList SplitAddressList(const std::string& text);
