// The main window: the area grid, the statistics panel and the link lists below it, the
// status bar, the menus, and the window's side of the host interface the core calls.
//
// Each menu item is a QAction member named after it; its command is a method named after the
// item (ReRead1Click) and runs through RunCommand, which reports a failed file operation in
// the general error box. Every key meant for this window passes FormKeyDown before the focused
// control (an application event filter set up by the constructor); menu shortcuts come first.
// A command that frees areas calls FreeAllAreas, never FreeAreas alone.
#pragma once

#include "areas/datas.h"
#include "areas/host.h"
#include "ui/screentext.h"

#include <QMainWindow>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QDialog;
class QKeyEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class TAreaGrid;
class TFAbout;
class TFInfo;
class TFSaveChanges;
class TListBox;
class TQuickSearchEdit;
class TShadow;
struct TSettings;

inline constexpr int FormWidth = 805;
inline constexpr int FormHeight = 575;

class TForm1 : public QMainWindow, public THost {
    Q_OBJECT
public:
    // FormCreate: places the window at 0, 0 with its size, builds its controls and menus.
    // d and settings are the program's, and outlive the window.
    TForm1(Datas& d, TSettings& settings, QWidget* parent = nullptr);
    ~TForm1() override;

    // The windows of the program entry that this one uses; none of them is owned here.
    void SetSetupDialog(QDialog* setup);
    void SetInfoPopup(TFInfo* info) { FInfo = info; }
    void SetShadow(TShadow* shadow) { Shadow = shadow; }
    void SetAboutBox(TFAbout* about);
    void SetSaveChangesPrompt(TFSaveChanges* prompt) { FSaveChanges = prompt; }

    // ---- THost ----
    bool Ask(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    void HideInfo() override;
    void ShowAll() override;
    void RefreshGrid() override;

    // ---- life cycle ----
    // Settings (first run: the setup dialog), scheme files, both configurations, first
    // grid fill. Ends the program by throwing TProgramEnd; a failure to read a file throws
    // TIoError.
    void StartUp();
    // File "ReRead": asks, then drops every area and reads both configurations again.
    void ReRead();
    // Every area is released; the grid is emptied first so that nothing paints a freed area.
    void FreeAllAreas();

    // ---- panels ----
    // The link lists and the status bar from the area of grid row `row` (a ViewList index);
    // a column of -1 means the grid's current cell. Without such a row they are emptied.
    void FillSideLists(int column, int row);
    // The statistics panel from the counters as they are.
    void WriteStatistics();

    // ---- commands ----
    // Runs a command of the window: an input/output failure (or any other) is shown in the
    // general error box and the window stays usable; TProgramEnd ends the program.
    void RunCommand(const std::function<void()>& command);
    void ReRead1Click();
    void Exit1Click();
    void ShowAll1Click();
    void Setup1Click();
    void About1Click();

    // ---- marks, show commands and quick search (form_marking.cpp) ----
    // Flips the mark of the current row's area; repaints the grid when asked to or on the
    // last row (elsewhere the move to the next row repaints).
    void ToggleMark(bool repaint);
    void MarkAll();
    void UnmarkAll();
    void InvertAll();
    // The nearest marked row above / below the current one becomes current.
    void PrevMarked();
    void NextMarked();
    // "No Areas selected." / "No Areas changed." when nothing qualifies; the rows then stay.
    void ShowMarked();
    void ShowChanged();
    // Opens the quick search field over the Name column's header (nothing without one).
    void StartQuickSearch();
    void CloseQuickSearch();
    // Moves to the row whose name matches text (typed text, encoded to the OEM page);
    // direction 0 from the first row, -1 upwards, +1 downwards from the current one.
    void QuickFind(const QString& text, int direction);

    // ---- closing and saving (form_close.cpp) ----
    // The close of the window: offers to save changed areas (Yes, No, Cancel); a Cancel or
    // a failed save keeps the window open with every area.
    void FormClose(QCloseEvent* event);
    void SaveAll1Click();
    void SaveSquish1Click();
    void SaveSqaFix1Click();
    // The areas of AreaList with Changed set, shown or not.
    int ChangedAreaCount() const;

    // Key preview: every key meant for a control of this window passes here first; true when
    // the key is consumed.
    bool FormKeyDown(QKeyEvent* key);

    // The exit code when a command has ended the program.
    std::optional<int> EndCode() const { return Ended; }

    const TScreenText& Text() const { return ScreenText; }
    Datas& Data() { return D; }
    TSettings& Settings() { return Config; }

    // ---- controls, named as in the form ----
    TAreaGrid* AreaGrid;
    QPlainTextEdit* Memo1;
    TListBox* NodeBox;
    TListBox* ROBox;
    TListBox* UpdateBox;
    TListBox* SeenByBox;
    TListBox* PassiveBox;
    QSplitter* LowerPanel;
    QLabel* StatusPanel0; // the area's name
    QLabel* StatusPanel1; // its description

    QMenuBar* MainMenu1;
    QMenu* File1;
    QAction* ReRead1;
    QAction* SaveAll1;
    QAction* SaveSquish1;
    QAction* SaveSqaFix1;
    QAction* Report1;
    QAction* Exit1;
    QAction* QuickSearch1;
    QMenu* Edit1;
    QAction* SetFlags1;
    QAction* EditLinks1;
    QMenu* CurrentArea1;
    QAction* CurSetFlags1;
    QAction* CurEditLinks1;
    QAction* SquishConfig1;
    QAction* SqaFixConfig1;
    QAction* Mask1;
    QAction* Sort1;
    QMenu* View1;
    QAction* ViewSchemes1;
    QActionGroup* ShowGroup; // "Show all", "Show marked", "Show changed": one is checked
    QAction* ShowAll1;
    QAction* ShowMarked1;
    QAction* ShowChanged1;
    QMenu* Options1;
    QAction* Setup1;
    QAction* Components1;
    QMenu* Help1;
    QAction* Contents1;
    QAction* About1;

    QMenu* PopupMenu1;
    QAction* PMarkAll;
    QAction* PUnmarkAll;
    QAction* PInvertAll;
    QAction* PSelectionMask;
    QAction* PSetFlags;
    QAction* PEditLinks;
    QAction* PSortSchemes;
    QAction* PViewSchemes;
    QAction* PShowAll;
    QAction* PShowMarked;
    QAction* PShowChanged;

    TQuickSearchEdit* QSEdit;
    // 1: names that start with the text match; 0: names that contain it. Kept for the run.
    uint8_t QuickSearchMode = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreatePanels();
    // A divider dragged between two boxes resizes the box on its left; the boxes to its right
    // keep their widths and move, and the last box takes up the difference.
    void LowerPanelSplitterMoved(int index);
    QList<int> PanelSizes;
    // The grid moved to another row (AreaGridSelectCell).
    void AreaGridSelectCell(int column, int row);
    // Reads the Squish configuration and, with SqaFix in use, the SqaFix one into the empty
    // AreaList; then ViewList, orphans, grid. Notices of the schemes come along at start-up.
    void ReadConfigs(std::vector<TNotice> notices);
    // The reading notices, once, in one box.
    void ShowNotices(const std::vector<TNotice>& notices);
    void EndProgram(int code);
    // Marks, show commands and the quick search (form_marking.cpp).
    void CreateMarkingCommands();
    bool MarkingKeyDown(QKeyEvent* key);
    bool AreaGridKeyDown(QKeyEvent* key);
    bool QSEditKeyDown(QKeyEvent* key);
    void MoveToRow(int row, bool toTop);
    void RestoreShowCheck();
    // The Squish writer, then the SqaFix writer when SqaFixPresent; false when one failed.
    bool SaveConfigs();

    Datas& D;
    TSettings& Config;
    TScreenText ScreenText;
    QDialog* FSetup = nullptr; // TFSetup
    TFInfo* FInfo = nullptr;
    TShadow* Shadow = nullptr;
    TFAbout* FAbout = nullptr;
    TFSaveChanges* FSaveChanges = nullptr;
    bool Refreshing = false; // the grid's own row changes during a refresh fill nothing
    // Where the grid stood when its rows were dropped (areas freed), for the next refresh.
    struct TGridPosition {
        int Row = 0;
        int Column = 0;
        int Top = 0;
        int Left = 0;
    };
    std::optional<TGridPosition> KeptPosition;
    TGridPosition GridPosition() const;
    std::optional<int> Ended;
    QAction* ShownView = nullptr; // the View item of the rows shown
    bool ClosingQuickSearch = false;
    bool InFormClose = false;
    bool Saving = false; // a save command runs: a close request waits until it is done
};
