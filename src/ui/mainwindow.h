// The main window: the area grid, the statistics panel and the link lists below it, the
// status bar, the menus, and the window's side of the host interface the core calls.
//
// Each menu item is a QAction member named after it (ReReadAction); its command is a method
// named for what it does (ReRead, SaveAll, OpenSetup) and runs through RunCommand, which reports a
// failed file operation in the general error box. Every key meant for this window passes KeyPreview
// before the focused control (an application event filter set up by the constructor); menu
// shortcuts come first. A command that frees areas calls FreeAllAreas, never FreeAreas alone.
#pragma once

#include "areas/datas.h"
#include "areas/host.h"
#include "settings/location.h"
#include "ui/screentext.h"

#include <QMainWindow>
#include <QPointer>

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
class TChangesWindow;
class TCheckWindow;
class TAboutBox;
class THelpWindow;
class TSchemeEditor;
class TSelectionMaskDialog;
class TInfoPopup;
class TSaveChangesPrompt;
class TListBox;
class TQuickSearchEdit;
class TShadow;
class TNewAreaDialog;
class TImportEchoListDialog;
class TSetFlagsDialog;
class TLinkAddressDialog;
class TLinksEditor;
class TGroupLinksDialog;
struct TFinding;
struct TSettings;

inline constexpr int MainWindowWidth = 805;
inline constexpr int MainWindowHeight = 575;

class TMainWindow : public QMainWindow, public THost {
    Q_OBJECT
public:
    // Places the window at 0, 0 with its size, builds its controls and menus.
    // d and settings are the program's, and outlive the window.
    TMainWindow(Datas& d, TSettings& settings, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // The settings file in use and the folder of the scheme files (until this is called: the
    // one looked up without --settings); home is the folder shown as "~". The title bar and
    // the setup dialog name the file.
    void SetSettingsLocation(const TSettingsLocation& where, const std::string& home);
    const TSettingsLocation& SettingsLocation() const { return Where; }
    // The windows of the program entry that this one uses; none of them is owned here.
    void SetSetupDialog(QDialog* setup);
    void SetInfoPopup(TInfoPopup* info) { InfoPopup = info; }
    void SetShadow(TShadow* shadow) { Shadow = shadow; }
    void SetAboutBox(TAboutBox* about);
    void SetSaveChangesPrompt(TSaveChangesPrompt* prompt) { SaveChangesPrompt = prompt; }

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
    // File "Exit": closes the window (the offer to save comes first).
    void ExitProgram();
    // Options "Setup...": the setup dialog; on OK the settings are saved and both
    // configurations read again.
    void OpenSetup();
    void ShowAbout();

    // ---- marks, show commands and quick search (mainwindow_marking.cpp) ----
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

    // ---- closing and saving (mainwindow_close.cpp) ----
    // The close of the window: offers to save changed areas (Yes, No, Cancel); a Cancel or
    // a failed save keeps the window open with every area.
    void OfferSaveAndClose(QCloseEvent* event);
    void SaveAll();
    void SaveSquish();
    void SaveSqaFix();
    // The areas of AreaList with Changed set, shown or not, and the deleted areas not saved.
    int ChangedAreaCount() const;

    // ---- new, deleted and imported areas (mainwindow_areas.cpp) ----
    // Edit "New Area...": the New Area dialog; on OK the area joins the table, changed until
    // saved, and becomes the current row.
    void AddArea();
    // Edit "Delete Areas...": the marked areas, or the current one when none is marked, after
    // a question that names how many and which; they count as changed until saved.
    void DeleteAreas();
    // Edit "Import Echolist...": a file dialog for the list, the import dialog, then the
    // import and its summary ("12 new areas, 88 already present").
    void ImportEchoList();
    QAction* NewAreaAction;
    QAction* DeleteAreasAction;
    QAction* ImportEchoListAction;
    TNewAreaDialog* NewAreaDialog;
    TImportEchoListDialog* ImportEchoListDialog;
    // ---- save preview and configuration check (mainwindow_preview.cpp) ----
    // File "Preview Changes...": the Changes window with what Save All would write now; its
    // "Save All" runs SaveAll. Nothing is written by the preview itself.
    void PreviewChanges();
    // Options "Check Configuration...": the Check window with the findings over the areas as
    // they stand in memory (every area, whatever the rows show) and the files; opened or
    // brought to the front with fresh findings.
    void CheckConfiguration();
    // Makes the area of a finding the grid's current row, showing every area first when it is
    // not a row; returns why it could not (empty when it did).
    QString GoToFindingArea(const TFinding& finding);
    QAction* PreviewChangesAction;
    QAction* CheckConfigurationAction;
    TChangesWindow* ChangesWindow = nullptr; // created at the first preview
    TCheckWindow* CheckWindow = nullptr;     // created at the first check

    // Key preview: every key meant for a control of this window passes here first; true when
    // the key is consumed.
    bool KeyPreview(QKeyEvent* key);

    // The exit code when a command has ended the program.
    std::optional<int> EndCode() const { return Ended; }

    const TScreenText& Text() const { return ScreenText; }
    Datas& Data() { return D; }
    TSettings& Settings() { return Config; }

    // ---- controls ----
    TAreaGrid* AreaGrid;
    QPlainTextEdit* StatisticsBox;
    TListBox* NodeBox;
    TListBox* ROBox;
    TListBox* UpdateBox;
    TListBox* SeenByBox;
    TListBox* PassiveBox;
    QSplitter* LowerPanel;
    QLabel* StatusAreaName; // the area's name
    QLabel* StatusAreaDesc; // its description

    QMenuBar* MainMenuBar;
    QMenu* FileMenu;
    QAction* ReReadAction;
    QAction* SaveAllAction;
    QAction* SaveSquishAction;
    QAction* SaveSqaFixAction;
    QAction* ReportAction;
    QAction* ExitAction;
    QAction* QuickSearchAction;
    QMenu* EditMenu;
    QAction* SetFlagsAction;
    QAction* EditLinksAction;
    QMenu* CurrentAreaMenu;
    QAction* CurrentSetFlagsAction;
    QAction* CurrentEditLinksAction;
    QAction* EditSquishConfigAction;
    QAction* EditSqaFixConfigAction;
    QAction* MaskAction;
    QAction* SortAction;
    QMenu* ViewMenu;
    QAction* ViewSchemesAction;
    QActionGroup* ShowGroup; // "Show All", "Show Marked", "Show Changed": one is checked
    QAction* ShowAllAction;
    QAction* ShowMarkedAction;
    QAction* ShowChangedAction;
    QMenu* OptionsMenu;
    QAction* SetupAction;
    QAction* ComponentsAction;
    QMenu* HelpMenu;
    QAction* ContentsAction;
    QAction* AboutAction;

    QMenu* GridContextMenu;
    QAction* ContextMarkAllAction;
    QAction* ContextUnmarkAllAction;
    QAction* ContextInvertAllAction;
    QAction* ContextSelectionMaskAction;
    QAction* ContextSetFlagsAction;
    QAction* ContextEditLinksAction;
    QAction* ContextSortSchemesAction;
    QAction* ContextViewSchemesAction;
    QAction* ContextShowAllAction;
    QAction* ContextShowMarkedAction;
    QAction* ContextShowChangedAction;

    TQuickSearchEdit* QuickSearchEdit;
    // 1: names that start with the text match; 0: names that contain it. Kept for the run.
    uint8_t QuickSearchMode = 1;

    // ---- editing windows: Set Flags, links editor, group links (mainwindow_edit.cpp) ----
    // Builds the four editing dialogs once, after start-up (Set Flags takes the SqaFix use and
    // the node's addresses of then); the editing commands are usable from then on.
    void CreateEditDialogs();
    // Edit "Set Flags..", context "Set Flags...": every marked area of the rows when there is
    // one, else the current area.
    void SetFlags();
    // "Current Area", "Set Flags...": the current area.
    void CurrentSetFlags();
    // Edit "Edit Links...", context "Edit Links...": the group links operation on the marked
    // areas when there is one, else the links editor on the current area.
    void EditLinks();
    // "Current Area", "Edit Links...": the links editor on the current area.
    void CurrentEditLinks();
    TSetFlagsDialog* SetFlagsDialog = nullptr;
    TLinkAddressDialog* LinkAddressDialog = nullptr;
    TLinksEditor* LinksEditor = nullptr;
    TGroupLinksDialog* GroupLinksDialog = nullptr;

private:
    void CreateEditCommands();
    void OpenSetFlags(bool forMarked);
    void OpenLinksEditor();
    void OpenGroupLinks();
    // The ViewList index of the grid's current row; none when the grid has no row.
    std::optional<size_t> CurrentAreaIndex() const;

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
    // Reads the Squish configuration and, with SqaFix in use, the SqaFix one into the empty
    // AreaList; then ViewList, orphans, grid. Notices of the schemes come along at start-up.
    void ReadConfigs(std::vector<TNotice> notices);
    // The reading notices, once, in one box.
    void ShowNotices(const std::vector<TNotice>& notices);
    void EndProgram(int code);
    // Marks, show commands and the quick search (mainwindow_marking.cpp).
    void CreateMarkingCommands();
    bool MarkingKeyDown(QKeyEvent* key);
    bool AreaGridKeyDown(QKeyEvent* key);
    bool QuickSearchKeyDown(QKeyEvent* key);
    void MoveToRow(int row, bool toTop);
    void RestoreShowCheck();
    // The save preview and the configuration check (mainwindow_preview.cpp).
    void CreatePreviewCommands();
    std::vector<TFinding> CheckAreasAndFiles();
    // The Squish writer, then the SqaFix writer when SqaFixPresent; false when one failed.
    bool SaveConfigs();
    // New, deleted and imported areas (mainwindow_areas.cpp).
    void CreateAreaCommands();
    // After areas joined or left the table: the rows of the view shown, refreshed.
    void ShowAreasChanged(const TArea* current);

    // ---- the panels in step with the current row; the window's place (mainwindow_state.cpp) ----
    // Connects the panels to the grid and gives the window the size and place it had when it
    // last closed.
    void ConnectWindowState();
    // The link lists and the status bar from the current row's area, empty without one. Runs
    // whenever the grid's rows or its current row change (after a refresh, once it is done).
    void ShowCurrentArea();
    // Stores the window's size and place for the next run.
    void RememberWindowState() const;

    // The settings file shown in the title bar and the setup dialog.
    void ShowSettingsFile();

    Datas& D;
    TSettings& Config;
    TSettingsLocation Where;
    std::string Home;
    TScreenText ScreenText;
    QDialog* SetupDialog = nullptr; // TSetupDialog
    TInfoPopup* InfoPopup = nullptr;
    TShadow* Shadow = nullptr;
    TAboutBox* AboutBox = nullptr;
    TSaveChangesPrompt* SaveChangesPrompt = nullptr;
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

    // ---- selection mask, schemes, outside editor and help (mainwindow_mask.cpp) ----
public:
    // The dialogs of the mask and the schemes, made once after start-up; none is owned here.
    // "&Mask", "&Sort" and "View Schemes..." are available once their dialog is set.
    void SetSelectionMaskDialog(TSelectionMaskDialog* dialog);
    void SetSchemeEditor(TSchemeEditor* editor);
    TSelectionMaskDialog* SelectionMaskDialog() const { return MaskDialog; }
    TSchemeEditor* SchemeEditor() const { return Schemes; }
    // "&Mask": on OK the mask is read from the dialog and changes the marks of the rows.
    void SelectMask();
    // "&Sort" / "View Schemes...": the scheme editor; on OK its order is in force at once.
    void EditSortSchemes();
    void EditViewSchemes();
    // "S&quish config..." / "SqaFi&x config...": the outside editor on that file, started
    // without waiting; a message says what keeps it from starting.
    void EditSquishConfig();
    void EditSqaFixConfig();
    // The help window on topic (0: the contents), in front of the window that asked; the
    // other windows' HelpRequested signals connect here.
    void ShowHelp(int topic);
    void ShowHelpContents();
    // The help window, or null before help was first asked for.
    THelpWindow* HelpWindow() const;

private:
    void CreateMaskCommands();
    // ShowHelp; without activate the window that asked keeps the keys.
    void OpenHelp(int topic, bool activate);
    // F1: the help topic of the focused control, else of the window.
    bool HelpKeyDown(QKeyEvent* key);
    // The outside editor on path; which names the configuration in messages.
    void StartEditor(const std::string& path, const char* which, const char* setting);
    TSelectionMaskDialog* MaskDialog = nullptr;
    TSchemeEditor* Schemes = nullptr;
    QPointer<THelpWindow> Help;
};
