// The Import Echolist dialog: for the list chosen, what every new area gets (path template,
// links, option words, group, the file of the Squish set) and whether present tags take the
// list's descriptions.
#pragma once

#include "edits/echolist.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class THost;
class TScreenText;
struct TSettings;

inline constexpr int ImportEchoListHelpTopic = 12;

class TImportEchoListDialog : public QDialog {
    Q_OBJECT
public:
    TImportEchoListDialog(TSettings& settings, THost& host, const TScreenText& text,
                          QWidget* parent = nullptr);

    // Fills the controls for list (its file name and number of echoes shown); the template
    // from the settings, the file box with the files of the Squish set.
    void Prepare(const TEchoList& list, const std::vector<std::string>& setFiles);
    TImportParams Params() const;
    // OK: a path template that cannot be used is refused with the reason; a changed one is
    // kept in the settings.
    void AcceptImport();

    QLabel* ListLabel;
    QLineEdit* PathTemplateEdit;
    QLineEdit* LinksEdit;
    QLineEdit* OptionWordsEdit;
    QLineEdit* GroupEdit;
    QComboBox* FileBox;
    QCheckBox* UpdateDescCheck;
    QPushButton* OkButton;
    QPushButton* CancelButton;

signals:
    void HelpRequested(int topic);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSettings& Settings;
    THost& Host;
    const TScreenText& Text;
    std::vector<std::string> SetFiles;
};
