/*
 * Builds the main window and its menus, reads the configurations into the area data D, and keeps
 * the grid, statistics, side lists and status bar in step with it. Data runs from ReadConfigs into
 * D, and RefreshGrid then sorts and counts it and refills the grid model. The menu commands
 * connected here go through RunCommand, which turns exceptions into a message or the end of the
 * program. The grid model points at the areas in D, so FreeAllAreas empties it before the areas
 * go, and first keeps the grid position for the next RefreshGrid. StartUp needs the settings
 * location, and for a first run the setup dialog, to be in place beforehand.
 */
#include "ui/mainwindow.h"

#include "areas/views.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/fileops.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/areagrid.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/help.h"
#include "ui/messagebox.h"
#include "ui/panels.h"
#include "ui/quicksearch.h"
#include "ui/smallwindows.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// The hourglass while the window reads; a message box on the way gets the ordinary cursor.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so one push needs one pop; the destructor also pops
    // when ReadConfigs throws out of ReRead.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor stack a second time.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Lays an arrow over the hourglass while a message box is open; the pop then brings the hourglass
// back.
class TBoxCursor {
public:
    TBoxCursor() : Active(QApplication::overrideCursor() != nullptr) {
        if (Active) {
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        }
    }
    ~TBoxCursor() {
        if (Active) {
            QApplication::restoreOverrideCursor();
        }
    }
    TBoxCursor(const TBoxCursor&) = delete;
    TBoxCursor& operator=(const TBoxCursor&) = delete;

private:
    // Whether the constructor pushed a cursor. The destructor goes by this, so without an
    // hourglass nothing is pushed and nothing popped.
    bool Active;
};

// Bounds the height of the notice box. With 42 notices, ShowNotices lists 30 and ends with "...
// and 12 more."
constexpr size_t MaxNoticesShown = 30;

} // namespace

TMainWindow::TMainWindow(Datas& d, TSettings& settings, QWidget* parent)
    : QMainWindow(parent), D(d), Config(settings) {
    setObjectName(QStringLiteral("MainWindow"));
    const TUserFolders folders = ProcessUserFolders();
    // A first look-up without a given file; SetSettingsLocation may replace both Where and Home
    // before StartUp uses them.
    Where = FindSettings(std::nullopt, folders);
    Home = folders.Home;
    // The window's font: 8 points at 96 dots an inch, whatever the desktop's default.
    QFont windowFont = font();
    // 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11. A size in pixels does not follow the
    // desktop's resolution. It is set before CreatePanels, which derives its bold fonts from this
    // one.
    windowFont.setPixelSize(11);
    setFont(windowFont);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AreaGrid = new TAreaGrid(central);
    layout->addWidget(AreaGrid, 1);
    setCentralWidget(central);
    // Needs the central widget set above, since it makes centralWidget() the splitter's first
    // parent.
    CreatePanels();
    // The splitter sets its own height limits from its boxes: a frame keeps it at 157.
    auto* lowerFrame = new QWidget(central);
    lowerFrame->setFixedHeight(LowerPanelHeight);
    auto* lowerLayout = new QHBoxLayout(lowerFrame);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    LowerPanel->setParent(lowerFrame);
    lowerLayout->addWidget(LowerPanel);
    layout->addWidget(lowerFrame);
    CreateMenus();
    CreateMarkingCommands();
    CreateAreaCommands();
    CreateEditCommands();
    CreatePreviewCommands();
    CreateMaskCommands();

    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport; going through the grid itself would shift the menu by any frame or header.
    connect(AreaGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        GridContextMenu->popup(AreaGrid->viewport()->mapToGlobal(pos));
    });

    move(0, 0);
    resize(MainWindowWidth, MainWindowHeight);
    AreaGrid->SetGridHeight(GridHeightFits);
    D.AddressList.clear();
    AreaGrid->Model()->Fill(D, Config, ScreenText);
    WriteStatistics();
    ConnectWindowState();

    // Keys are delivered to the focused child and not to the window, so the filter sits on the
    // application; eventFilter then lets the keys of other windows pass.
    qApp->installEventFilter(this);
}

TMainWindow::~TMainWindow() {
    // The grid must not outlive the areas it points at, nor the areas the grid.
    AreaGrid->Model()->Clear();
    // A window destroyed while shown loses its focus on the way: the quick search field must
    // not call back into a window that is no longer there.
    QuickSearchEdit->disconnect(this);
}

// Left to itself, the splitter takes a drag out of the neighbouring box. Here just the box left of
// the handle changes, and the last one makes up the difference. From 185, 201, 100, 100, 100, 100,
// dragging the first to 225 gives the last 786 - 726 = 60. If its minimum were 80, the dragged box
// would give back 20 and end at 205.
void TMainWindow::LowerPanelSplitterMoved(int index) {
    QList<int> moved = LowerPanel->sizes();
    const int last = static_cast<int>(moved.size()) - 1;
    // Handle i stands at the left edge of box i, so the box being dragged is the one before it.
    // For an index out of range, or remembered widths of another count, the splitter's own sizes
    // are taken over.
    const int left = index - 1;
    if (left < 0 || left >= last || PanelSizes.size() != moved.size()) {
        PanelSizes = moved;
        return;
    }
    // The total is taken from the splitter as it now stands, since PanelSizes may date from
    // another window width or still hold the designed widths.
    int total = 0;
    for (int size : moved) {
        total += size;
    }
    QList<int> sizes = PanelSizes;
    sizes[left] = moved[left];
    int others = 0;
    for (int i = 0; i < last; ++i) {
        others += sizes[i];
    }
    // The last box keeps at least its minimum; the dragged box gives way where it cannot.
    const int lastMinimum = std::max(1, LowerPanel->widget(last)->minimumSizeHint().width());
    if (total - others < lastMinimum) {
        sizes[left] -= lastMinimum - (total - others);
        others = total - lastMinimum;
    }
    sizes[last] = total - others;
    LowerPanel->setSizes(sizes);
    // Read back, because the splitter may adjust what it is given to the boxes' limits. setSizes
    // does not emit splitterMoved, so this handler is not entered again.
    PanelSizes = LowerPanel->sizes();
}

void TMainWindow::CreatePanels() {
    LowerPanel = new QSplitter(Qt::Horizontal, centralWidget());
    LowerPanel->setObjectName(QStringLiteral("LowerPanel"));
    // With this off, the splitter moves when the mouse is released, so LowerPanelSplitterMoved
    // corrects the widths once after a drag and does not work against it on the way.
    LowerPanel->setOpaqueResize(false);
    LowerPanel->setHandleWidth(1);
    LowerPanel->setChildrenCollapsible(false);

    StatisticsBox = new QPlainTextEdit;
    StatisticsBox->setObjectName(QStringLiteral("StatisticsBox"));
    StatisticsBox->setReadOnly(true);
    // A click on the figures then leaves the keys with the control that had them.
    StatisticsBox->setFocusPolicy(Qt::NoFocus);
    StatisticsBox->setFrameShape(QFrame::NoFrame);
    StatisticsBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    StatisticsBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont memoFont = font();
    memoFont.setPixelSize(13);
    memoFont.setBold(true);
    StatisticsBox->setFont(memoFont);
    // Fixed colours, so that a dark desktop theme does not change the memo.
    QPalette memoPal = StatisticsBox->palette();
    memoPal.setColor(QPalette::Base, Qt::white);
    memoPal.setColor(QPalette::Text, Qt::black);
    StatisticsBox->setPalette(memoPal);
    {
        // Tab stops where the colons of the six lines meet: " Total " takes two tabs, the
        // longer names one.
        const QFontMetrics fm(memoFont);
        // One tab stop has to serve all names: wider than " Total ", so that its first tab ends
        // there and its second at twice the stop, and at most as wide as the shortest other name
        // but more than half the longest, so that their single tab ends at twice the stop too.
        // With widths 40, 62 and 70 the stop is max(41, 36) = 41, and the colons meet at 82.
        const int total = fm.horizontalAdvance(QStringLiteral(" Total "));
        int shortest = INT_MAX;
        int longest = 0;
        for (const char* name : {" Selected ", " Orphaned ", " PassThru ", " Changed "}) {
            const int w = fm.horizontalAdvance(QString::fromLatin1(name));
            shortest = std::min(shortest, w);
            longest = std::max(longest, w);
        }
        int stop = std::max(total + 1, longest / 2 + 1);
        if (stop > shortest) {
            // No stop fits when " Total " is as wide as the shortest name; a plain tab of eight
            // average characters is used then.
            stop = 8 * fm.averageCharWidth();
        }
        StatisticsBox->setTabStopDistance(stop);
    }

    NodeBox = new TListBox(QStringLiteral("NodeBox"), 2, nullptr);
    ROBox = new TListBox(QStringLiteral("ROBox"), 1, nullptr);
    UpdateBox = new TListBox(QStringLiteral("UpdateBox"), 1, nullptr);
    SeenByBox = new TListBox(QStringLiteral("SeenByBox"), 1, nullptr);
    PassiveBox = new TListBox(QStringLiteral("PassiveBox"), 1, nullptr);

    struct TBoxDef {
        const char* Title;
        QWidget* Content;
        int Width;
    };
    // The order here is the order on screen from left to right. Whichever box stands last also
    // takes up the spare width, both below and in LowerPanelSplitterMoved.
    const TBoxDef boxes[] = {
        {"Statistics", StatisticsBox, 185}, {"Links", NodeBox, 201},
        {"Read Only", ROBox, 100},          {"Update", UpdateBox, 100},
        {"Add SeenBy", SeenByBox, 100},     {"Passive", PassiveBox, 100},
    };
    QList<int> sizes;
    for (const TBoxDef& box : boxes) {
        auto* titled =
            new TTitledBox(QString::fromLatin1(box.Title), box.Content, box.Width, LowerPanel);
        LowerPanel->addWidget(titled);
        sizes.append(box.Width);
    }
    // Just the last box stretches, so widening the window leaves the others at their widths.
    for (int i = 0; i < LowerPanel->count(); ++i) {
        LowerPanel->setStretchFactor(i, i == LowerPanel->count() - 1 ? 1 : 0);
        LowerPanel->handle(i)->setCursor(Qt::SplitHCursor);
    }
    LowerPanel->setSizes(sizes);
    // The widths as designed: the splitter reports its own only once it is laid out.
    PanelSizes = sizes;
    connect(LowerPanel, &QSplitter::splitterMoved, this,
            [this](int, int index) { LowerPanelSplitterMoved(index); });

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    QFont barFont = font();
    barFont.setBold(true);
    bar->setFont(barFont);
    StatusAreaName = new QLabel(bar);
    StatusAreaName->setObjectName(QStringLiteral("StatusAreaName"));
    StatusAreaName->setFixedWidth(250);
    StatusAreaDesc = new QLabel(bar);
    StatusAreaDesc->setObjectName(QStringLiteral("StatusAreaDesc"));
    StatusAreaDesc->setFixedWidth(450);
    for (QLabel* panel : {StatusAreaName, StatusAreaDesc}) {
        panel->setFont(barFont);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // These labels show text from configuration files; as rich text, a description holding
        // something like <b> would lose it on screen.
        panel->setTextFormat(Qt::PlainText);
        bar->addWidget(panel);
    }
}

void TMainWindow::CreateMenus() {
    MainMenuBar = menuBar();
    MainMenuBar->setObjectName(QStringLiteral("MainMenuBar"));

    // Takes any QWidget, so the same helper fills menus and puts items such as Quick search
    // straight into the menu bar. The window owns the action; the menu just refers to it.
    const auto item = [this](QWidget* menu, const char* text, const char* name,
                             const QKeySequence& shortcut = QKeySequence(), bool enabled = true) {
        auto* action = new QAction(QString::fromLatin1(text), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setEnabled(enabled);
        menu->addAction(action);
        return action;
    };
    // A null into means a top-level menu in the menu bar.
    const auto submenu = [this](QMenu* into, const char* text, const char* name) {
        QMenu* menu = into ? into->addMenu(QString::fromLatin1(text))
                           : MainMenuBar->addMenu(QString::fromLatin1(text));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };

    FileMenu = submenu(nullptr, "&File", "FileMenu");
    ReReadAction = item(FileMenu, "ReRead", "ReReadAction", QKeySequence(Qt::Key_F3));
    FileMenu->addSeparator();
    SaveAllAction = item(FileMenu, "Save All", "SaveAllAction", QKeySequence(Qt::Key_F2), false);
    SaveSquishAction = item(FileMenu, "Save Squish", "SaveSquishAction", {}, false);
    SaveSqaFixAction = item(FileMenu, "Save SqaFix", "SaveSqaFixAction", {}, false);
    PreviewChangesAction = item(FileMenu, "Preview Changes...", "PreviewChangesAction",
                                QKeySequence(Qt::CTRL | Qt::Key_P), false);
    FileMenu->addSeparator();
    ReportAction = item(FileMenu, "Report", "ReportAction", {}, false); // never enabled
    FileMenu->addSeparator();
    ExitAction = item(FileMenu, "Exit", "ExitAction", QKeySequence(Qt::ALT | Qt::Key_X));

    QuickSearchAction = item(MainMenuBar, "&Quick search", "QuickSearchAction", {}, false);

    EditMenu = submenu(nullptr, "&Edit", "EditMenu");
    SetFlagsAction = item(EditMenu, "Set &Flags...", "SetFlagsAction",
                          QKeySequence(Qt::CTRL | Qt::Key_F), false);
    EditLinksAction = item(EditMenu, "Edit &Links...", "EditLinksAction",
                           QKeySequence(Qt::CTRL | Qt::Key_L), false);
    EditMenu->addSeparator();
    CurrentAreaMenu = submenu(EditMenu, "Current Area", "CurrentAreaMenu");
    CurrentSetFlagsAction = item(CurrentAreaMenu, "Set Flags...", "CurrentSetFlagsAction",
                                 QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), false);
    CurrentEditLinksAction = item(CurrentAreaMenu, "Edit Links...", "CurrentEditLinksAction",
                                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L), false);
    EditMenu->addSeparator();
    EditSquishConfigAction =
        item(EditMenu, "S&quish config...", "EditSquishConfigAction", {}, false);
    EditSqaFixConfigAction =
        item(EditMenu, "SqaFi&x config...", "EditSqaFixConfigAction", {}, false);
    EditMenu->addSeparator();
    NewAreaAction =
        item(EditMenu, "&New Area...", "NewAreaAction", QKeySequence(Qt::CTRL | Qt::Key_N));
    DeleteAreasAction = item(EditMenu, "&Delete Areas...", "DeleteAreasAction",
                             QKeySequence(Qt::CTRL | Qt::Key_Delete));
    ImportEchoListAction = item(EditMenu, "&Import Echolist...", "ImportEchoListAction");

    MaskAction = item(MainMenuBar, "&Mask", "MaskAction", {}, false);
    SortAction = item(MainMenuBar, "&Sort", "SortAction", {}, false);

    ViewMenu = submenu(nullptr, "&View", "ViewMenu");
    ViewSchemesAction = item(ViewMenu, "View Schemes...", "ViewSchemesAction",
                             QKeySequence(Qt::CTRL | Qt::Key_V), false);
    // Checking one action of the group unchecks the others, so a command has to set only its own.
    ShowGroup = new QActionGroup(this);
    ShowGroup->setExclusive(true);
    ShowAllAction = item(ViewMenu, "Show All", "ShowAllAction", QKeySequence(Qt::CTRL | Qt::Key_A));
    ShowMarkedAction = item(ViewMenu, "Show Marked", "ShowMarkedAction",
                            QKeySequence(Qt::CTRL | Qt::Key_M), false);
    ShowChangedAction = item(ViewMenu, "Show Changed", "ShowChangedAction",
                             QKeySequence(Qt::CTRL | Qt::Key_C), false);
    for (QAction* show : {ShowAllAction, ShowMarkedAction, ShowChangedAction}) {
        show->setCheckable(true);
        ShowGroup->addAction(show);
    }
    ShowAllAction->setChecked(true);

    OptionsMenu = submenu(nullptr, "&Options", "OptionsMenu");
    // Starts disabled; SetSetupDialog enables it once there is a dialog to open. About and
    // SetAboutBox work the same way.
    SetupAction =
        item(OptionsMenu, "Setup...", "SetupAction", QKeySequence(Qt::CTRL | Qt::Key_S), false);
    CheckConfigurationAction =
        item(OptionsMenu, "Check Configuration...", "CheckConfigurationAction",
             QKeySequence(Qt::CTRL | Qt::Key_K), false);
    ComponentsAction =
        item(OptionsMenu, "Components...", "ComponentsAction", {}, false); // never enabled

    HelpMenu = submenu(nullptr, "&Help", "HelpMenu");
    ContentsAction = item(HelpMenu, "Contents", "ContentsAction", {}, false);
    AboutAction = item(HelpMenu, "About...", "AboutAction", {}, false);

    // These items repeat commands of the menu bar but carry no shortcuts: Qt treats a key shared
    // by two active actions as ambiguous and triggers neither.
    GridContextMenu = new QMenu(this);
    GridContextMenu->setObjectName(QStringLiteral("GridContextMenu"));
    ContextMarkAllAction = item(GridContextMenu, "Mark All", "ContextMarkAllAction", {}, false);
    ContextUnmarkAllAction =
        item(GridContextMenu, "Unmark All", "ContextUnmarkAllAction", {}, false);
    ContextInvertAllAction =
        item(GridContextMenu, "Invert All", "ContextInvertAllAction", {}, false);
    GridContextMenu->addSeparator();
    ContextSelectionMaskAction =
        item(GridContextMenu, "Selection Mask...", "ContextSelectionMaskAction", {}, false);
    GridContextMenu->addSeparator();
    ContextSetFlagsAction =
        item(GridContextMenu, "Set Flags...", "ContextSetFlagsAction", {}, false);
    ContextEditLinksAction =
        item(GridContextMenu, "Edit Links...", "ContextEditLinksAction", {}, false);
    GridContextMenu->addSeparator();
    ContextSortSchemesAction =
        item(GridContextMenu, "Sort Schemes...", "ContextSortSchemesAction", {}, false);
    ContextViewSchemesAction =
        item(GridContextMenu, "View Schemes...", "ContextViewSchemesAction", {}, false);
    GridContextMenu->addSeparator();
    ContextShowAllAction = item(GridContextMenu, "Show All", "ContextShowAllAction");
    ContextShowMarkedAction =
        item(GridContextMenu, "Show Marked", "ContextShowMarkedAction", {}, false);
    ContextShowChangedAction =
        item(GridContextMenu, "Show Changed", "ContextShowChangedAction", {}, false);

    // Wraps the handler in RunCommand, because an exception must not leave a slot and run through
    // Qt's event loop. A command connected without this would have to catch its own.
    const auto command = [this](QAction* action, void (TMainWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    command(ReReadAction, &TMainWindow::ReRead);
    command(ExitAction, &TMainWindow::ExitProgram);
    command(ShowAllAction, &TMainWindow::ShowAll);
    command(ContextShowAllAction, &TMainWindow::ShowAll);
    command(SetupAction, &TMainWindow::OpenSetup);
    command(AboutAction, &TMainWindow::ShowAbout);
}

// To be called before StartUp, which looks for the settings file at Where.File and for the scheme
// files beside it.
void TMainWindow::SetSettingsLocation(const TSettingsLocation& where, const std::string& home) {
    Where = where;
    Home = home;
    ShowSettingsFile();
}

void TMainWindow::ShowSettingsFile() {
    // The path is held as bytes in the file system's encoding, hence decodeName.
    const QString file = QFile::decodeName(QByteArray::fromStdString(Where.ShownFile(Home)));
    setWindowTitle(QStringLiteral("Morvane - ") + file);
    // The cast gives null when no dialog is set or it is of another class; then just the caption
    // changes.
    if (auto* setup = qobject_cast<TSetupDialog*>(SetupDialog)) {
        setup->ShowSettingsFile(file);
    }
}

// Null is allowed: it disables the menu item, and a first run then counts as not confirmed.
void TMainWindow::SetSetupDialog(QDialog* setup) {
    SetupDialog = setup;
    SetupAction->setEnabled(SetupDialog != nullptr);
    ShowSettingsFile();
}

void TMainWindow::SetAboutBox(TAboutBox* about) {
    AboutBox = about;
    AboutAction->setEnabled(AboutBox != nullptr);
}

// ---- THost ---------------------------------------------------------------------------------

bool TMainWindow::Ask(const std::string& text) {
    TBoxCursor cursor;
    return TMessageBox::Ask(this, ScreenText.Message(text));
}

void TMainWindow::ShowError(const std::string& text) {
    TBoxCursor cursor;
    TMessageBox::Error(this, ScreenText.Message(text));
}

void TMainWindow::ShowInfo(const std::string& text) {
    if (InfoPopup) {
        InfoPopup->ShowInfo(ScreenText.Message(text));
    }
    // repaint() draws at once, where update() would wait for an event loop that a long read or
    // save does not return to.
    AreaGrid->viewport()->repaint();
}

void TMainWindow::HideInfo() {
    if (InfoPopup) {
        InfoPopup->HideInfo();
    }
}

// The free function of the same name resets the view in D, and the refresh carries it to the grid.
// The check mark is set by hand because the context menu's action is not in ShowGroup.
void TMainWindow::ShowAll() {
    ::ShowAll(D);
    RefreshGrid();
    ShowAllAction->setChecked(true);
}

// Sorting and counting come first, since the statistics and the model are filled from their
// results. A position kept by FreeAllAreas goes before the grid's present one, which is lost once
// the model is cleared.
void TMainWindow::RefreshGrid() {
    SortViewList(D);
    CountAreas(D);
    WriteStatistics();

    // The refresh keeps the current row (within the new row count) and the scroll position.
    const TGridPosition at = KeptPosition.value_or(GridPosition());
    // Used once: the next refresh starts from where the operator is by then.
    KeptPosition.reset();
    int row = at.Row;
    int column = at.Column;

    // Marks the current-cell changes made by the refill itself, as against the operator's; lowered
    // again before ShowCurrentArea.
    Refreshing = true;
    TAreaGridModel* model = AreaGrid->Model();
    model->Fill(D, Config, ScreenText);
    AreaGrid->LayoutColumns();
    // Without a cell there is nothing to select, and std::clamp must not get an upper bound of -1.
    // Otherwise a kept row 40 in a list now 25 long becomes row 24.
    if (model->rowCount() > 0 && model->columnCount() > 0) {
        row = std::clamp(row, 0, model->rowCount() - 1);
        column = std::clamp(column, 0, model->columnCount() - 1);
        AreaGrid->selectionModel()->setCurrentIndex(model->index(row, column),
                                                    QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    }
    // The scroll bars get their new ranges from this layout; set earlier, the old values could be
    // cut to an outdated range. It also follows setCurrentIndex, which may scroll the grid.
    AreaGrid->doItemsLayout();
    AreaGrid->verticalScrollBar()->setValue(at.Top);
    AreaGrid->horizontalScrollBar()->setValue(at.Left);
    Refreshing = false;
    AreaGrid->viewport()->update();
    ShowCurrentArea();
}

// ---- life cycle ----------------------------------------------------------------------------

void TMainWindow::StartUp() {
    // With an error code, exists() does not throw: a path that cannot be examined counts as absent
    // and leads to the first run.
    std::error_code ec;
    if (!std::filesystem::exists(Where.File, ec)) {
        // First run: the settings file and the scheme files missing beside it are written
        // where the look-up put them. The page that says what is needed opens beside the
        // setup dialog, which keeps the keys.
        QTimer::singleShot(0, this, [this] { OpenHelp(FirstStartHelpTopic, false); });
        // The help call queued above is run by the dialog's own event loop, so it comes after
        // exec() has started.
        auto* setup = qobject_cast<TSetupDialog*>(SetupDialog);
        if (setup) {
            setup->SetFirstRun(true);
        }
        const bool confirmed = SetupDialog && SetupDialog->exec() == QDialog::Accepted;
        // Lowered before the result is looked at, so that the dialog does not stay in its
        // first-run form on either way out.
        if (setup) {
            setup->SetFirstRun(false);
        }
        // Thrown and not ended on the spot, so that the stack unwinds before the program goes. The
        // code is 255 for a setup not confirmed and 1 for files that could not be written or
        // loaded.
        if (!confirmed) {
            throw TProgramEnd(255);
        }
        if (!WriteFirstRunFiles(Config, *this, Where)) {
            throw TProgramEnd(1);
        }
    }

    FreeAllAreas();
    if (!LoadSettings(Config, *this, Where.File)) {
        // The settings file was reported missing: reading the configurations with the
        // built-in defaults would only bring further messages.
        throw TProgramEnd(1);
    }
    // The code pages come from the settings just loaded, and the notices and grid texts of the
    // read below are converted with them, so this stands between the two.
    ScreenText.Reset(TCodePages(Config.OemCodePage, Config.AnsiCodePage));

    // Scheme notices are not shown yet but handed on, so that they appear in one box with those of
    // the configurations.
    std::vector<TNotice> notices =
        LoadStartupSchemes(D, Where.Beside(SortSchemeFileName), Where.Beside(ViewSchemeFileName));
    ReadConfigs(std::move(notices));
}

void TMainWindow::ReadConfigs(std::vector<TNotice> notices) {
    const auto show = [this] {
        ::ShowAll(D); // ViewList: the same records as AreaList, in the same order
        // Before the refresh, because the statistics it writes include the orphaned areas.
        UpdateOrphans(D, Config);
        RefreshGrid();
    };
    try {
        ReadSquishConfig(D, Config, *this);
        if (Config.SqaFixPresent) {
            ReadSqaFixConfig(D, Config, *this);
        }
    } catch (const TIoError&) {
        // The areas read before the failure are shown, then the failure is reported.
        show();
        // Left to the caller; for a menu command RunCommand shows the message.
        throw;
    }
    show();
    notices.insert(notices.end(), D.Notices.begin(), D.Notices.end());
    ShowNotices(notices);
}

void TMainWindow::ShowNotices(const std::vector<TNotice>& notices) {
    if (notices.empty()) {
        return;
    }
    QString text = notices.size() == 1 ? QStringLiteral("A note on reading the configuration:\n\n")
                                       : QStringLiteral("Notes on reading the configuration:\n\n");
    for (size_t i = 0; i < notices.size() && i < MaxNoticesShown; ++i) {
        const TNotice& n = notices[i];
        text += ScreenText.Message(n.FileName);
        // A notice reads "name(12): text", or "name: text" when it belongs to no line.
        if (n.Line > 0) {
            text += QStringLiteral("(%1)").arg(n.Line);
        }
        text += QStringLiteral(": ") + ScreenText.Message(n.Text) + QLatin1Char('\n');
    }
    if (notices.size() > MaxNoticesShown) {
        text += QStringLiteral("... and %1 more.\n").arg(notices.size() - MaxNoticesShown);
    }
    TBoxCursor cursor;
    TMessageBox::Error(this, text.trimmed());
}

void TMainWindow::ReRead() {
    if (!Ask("ReRead Squish and SqaFix configs?")) {
        return;
    }
    // The box just closed may have left its place unpainted, and the read below keeps the event
    // loop waiting.
    AreaGrid->viewport()->repaint();
    // Begins after the question is answered and lasts through ReadConfigs, whose notice box lays
    // the arrow over it.
    TWaitCursor wait;
    // Also keeps the grid position, which the refresh in ReadConfigs restores, so the operator
    // stays near the same row.
    FreeAllAreas();
    // Defaults of a SqaFix configuration no longer in use must not linger in the grid.
    D.DefaultFlags = TDefaultFlags{};
    try {
        // The list is empty because the schemes are not loaded again here.
        ReadConfigs({});
    } catch (const TIoError&) {
        // The side lists must not go on showing an area that is gone.
        FillSideLists(-1, -1);
        throw;
    }
    FillSideLists(-1, -1);
}

// The scroll bar values are kept besides the cell, as the current row may be scrolled out of view.
// Without a current cell, row and column are 0.
TMainWindow::TGridPosition TMainWindow::GridPosition() const {
    const QModelIndex current = AreaGrid->currentIndex();
    TGridPosition at;
    at.Row = current.isValid() ? current.row() : 0;
    at.Column = current.isValid() ? current.column() : 0;
    at.Top = AreaGrid->verticalScrollBar()->value();
    at.Left = AreaGrid->horizontalScrollBar()->value();
    return at;
}

// Safe to call again before the next refresh: a position already kept, or an empty grid, leaves
// KeptPosition alone, so a second call does not replace row 40 by row 0. The model is cleared
// before FreeAreas because it holds pointers to the areas.
void TMainWindow::FreeAllAreas() {
    if (!KeptPosition && AreaGrid->Model()->rowCount() > 0) {
        KeptPosition = GridPosition();
    }
    AreaGrid->Model()->Clear();
    FreeAreas(D);
}

void TMainWindow::EndProgram(int code) {
    // Stored as well as passed to exit(), which is not called when no loop is running.
    Ended = code;
    FreeAllAreas();
    hide();
    // Only a running message loop is ended: exit() outside one would make every later
    // modal loop return at once.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(code);
    }
}

// ---- panels --------------------------------------------------------------------------------

void TMainWindow::WriteStatistics() {
    StatisticsBox->setPlainText(QString::fromStdString(StatisticsText(D.AreaCounters)));
}

// A column of -1 means the grid's current row, whatever row was passed; with any other column the
// given row counts.
void TMainWindow::FillSideLists(int column, int row) {
    if (column == -1) {
        const QModelIndex current = AreaGrid->currentIndex();
        row = current.isValid() ? current.row() : -1;
    }
    const TAreaGridModel* model = AreaGrid->Model();
    // A row outside the model gives null, which empties the lists and the status bar; this is also
    // the way taken when no area is left.
    const TArea* shown = row >= 0 && row < model->rowCount() ? model->Area(row) : nullptr;
    if (!shown) {
        for (TListBox* box : {NodeBox, ROBox, UpdateBox, SeenByBox, PassiveBox}) {
            box->clear();
        }
        StatusAreaName->clear();
        StatusAreaDesc->clear();
        return;
    }
    const TArea& area = *shown;
    const auto texts = [this](const TNodeList& list) {
        QStringList out;
        out.reserve(static_cast<qsizetype>(list.size()));
        for (const std::string& s : list) {
            out.append(ScreenText.Oem(s));
        }
        return out;
    };
    NodeBox->SetItems(texts(area.Links));
    ROBox->SetItems(texts(area.ReadOnly));
    SeenByBox->SetItems(texts(area.SeenBy));
    UpdateBox->SetItems(texts(area.Update));
    PassiveBox->SetItems(texts(area.Passive));
    StatusAreaName->setText(ScreenText.Oem(area.Name));
    // The description goes through the Ansi code page, the names and lists above through the OEM
    // one; exchanged, letters beyond ASCII would come out wrong.
    StatusAreaDesc->setText(ScreenText.Ansi(area.Desc));
}

// ---- commands ------------------------------------------------------------------------------

void TMainWindow::RunCommand(const std::function<void()>& command) {
    // The first handler that fits is taken, so they run from special to general; with
    // std::exception in front, an error derived from it would be shown as unexpected.
    try {
        command();
    } catch (const TProgramEnd& end) {
        EndProgram(end.ExitCode);
    } catch (const TIoError& error) {
        ShowError(error.what());
    } catch (const std::exception& error) {
        ShowError(std::string("Unexpected error: ") + error.what());
    }
}

void TMainWindow::ExitProgram() {
    // Goes through closeEvent, so that Exit makes the same offer to save as the window's close
    // button.
    close();
}

void TMainWindow::OpenSetup() {
    if (!SetupDialog || SetupDialog->exec() != QDialog::Accepted) {
        return;
    }
    // Written before the configurations are read again; if that fails, the areas on screen stay as
    // they are.
    if (!SaveSettings(Config, *this, Where.File)) {
        return;
    }
    // Asks its own question first; answered with no, the areas read under the former settings
    // remain.
    ReRead();
}

void TMainWindow::ShowAbout() {
    if (AboutBox) {
        AboutBox->ShowModal();
    }
}

// True means the key is used up and goes no further. Help keys are tried before those of the grid
// and the quick search. An About box opened from the menu is expected to be modal and is left
// alone here.
bool TMainWindow::KeyPreview(QKeyEvent* key) {
    // The splash closes on the first key that reaches the window; the key then goes on.
    if (AboutBox && AboutBox->isVisible() && !AboutBox->isModal()) {
        AboutBox->close();
    }
    if (HelpKeyDown(key)) {
        return true;
    }
    // The grid's and the quick search field's keys (mainwindow_marking.cpp).
    return MarkingKeyDown(key);
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of the whole application, among them keys sent to Qt's native
    // window objects; the widget test sorts those out and makes the cast below valid.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // Only the first delivery of a key (to the focused control, or to the window itself
        // when nothing has the focus), not its way up to the parents.
        if (widget->window() == this && widget == (focus ? focus : this)) {
            return KeyPreview(static_cast<QKeyEvent*>(event));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // OfferSaveAndClose (mainwindow_close.cpp): the offer to save, then every area is released.
    OfferSaveAndClose(event);
    // After a refused close the window goes on as before, so its state is remembered just for one
    // that goes through.
    if (event->isAccepted()) {
        RememberWindowState();
    }
}
