// The scheme editor: builds an order list from the allowed column tags and keeps the named
// sort schemes (d.SortMode set) or view schemes (d.SortMode clear) with their default, saving
// them to their file. OK makes the order list the order in force.
#pragma once

#include "areas/datas.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TSchemeNameDialog;
class TScreenText;
class TShadow;
class TTitledBox;

inline constexpr int SortSchemesHelpTopic = 7;
inline constexpr int ViewSchemesHelpTopic = 8;

class TSchemeEditor : public QDialog {
    Q_OBJECT
public:
    // d and text outlive the editor; text shows scheme names (8-bit, in the ANSI code page);
    // shadow (may be null) goes behind the scheme name dialog.
    TSchemeEditor(Datas& d, const TScreenText& text, TShadow* shadow, QWidget* parent = nullptr);

    // The record of the kind being edited: d.SortScheme or d.ViewScheme by d.SortMode.
    TScheme& Scheme() const;
    // The file "Sa&ve Schemes" writes: SortOrd.ini or DrawOrd.ini in the working folder.
    std::string FileName() const;
    int HelpTopic() const;

    // ---- order list ----
    void AddTag();    // "&Add": the selected allowed tag, unless the order list holds it
    void DeleteTag(); // "De&lete": the selected entry of the order list
    void MoveUp();
    void MoveDown();
    // A scheme selected by the operator: "Load scheme into order list?"
    void SchemeChosen();

    // ---- scheme operations; each changes the record at once ----
    void AddScheme();
    void UpdateScheme();
    void RenameScheme();
    void SetDefaultScheme();
    void DeleteScheme();
    // "Sa&ve Schemes": every scheme of the kind to its file; a failure is reported and the
    // command stays available.
    void SaveSchemes();

    // The tag texts of the order list, in order.
    TStringList OrderList() const;

    TTitledBox* TagsPanel;
    TTitledBox* OrderPanel;
    TTitledBox* OperationPanel;
    TTitledBox* SchemesPanel;
    QListWidget* TagsBox;
    QListWidget* OrderBox;
    QListWidget* SchemesBox;
    QLabel* DefaultSchemeLabel;
    QLineEdit* DefaultSchemeEdit;
    QPushButton* AddTagButton;
    QPushButton* DeleteTagButton;
    QPushButton* UpButton;
    QPushButton* DownButton;
    QPushButton* UpdateSchemeButton;
    QPushButton* AddSchemeButton;
    QPushButton* SaveSchemesButton;
    QPushButton* CancelButton;
    QPushButton* OkButton;
    QPushButton* SetDefaultButton;
    QPushButton* DeleteSchemeButton;
    QPushButton* RenameButton;
    TSchemeNameDialog* NameDialog;

signals:
    // F1, here or in the name dialog: the help topic of the kind being edited.
    void HelpRequested(int topic);

protected:
    // Each opening fills every list from the record of the kind.
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing either way: the mark of unsaved schemes goes back to the record (the scheme
    // operations are not undone by Cancel); on OK the order list becomes the order in force.
    void done(int result) override;

private:
    void FillSchemes(int select);
    int SelectedScheme() const;
    // A name the file can hold; false after saying why.
    bool NameAccepted(const QString& name);
    void MarkUnsaved();
    // OK: refuses an empty view order; else the order list becomes the order in force.
    void AcceptOrder();

    Datas& D;
    const TScreenText& Text;
    bool Filling = false;      // the lists are being refilled: no question
    bool MousePicking = false; // a mouse button is down on the scheme list
};
