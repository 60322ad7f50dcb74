// The main window's marks, show commands, quick search and the grid's and field's keys.
#include "ui/mainwindow.h"

#include "areas/views.h"
#include "schemes/schemes.h"
#include "ui/areagrid.h"
#include "ui/quicksearch.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>

namespace {

// The modifiers that matter for "Ctrl only" and "Alt only": the keypad flag is no modifier.
Qt::KeyboardModifiers Held(const QKeyEvent* key) {
    // Ctrl+PageUp on the keypad arrives as Control plus Keypad. With the Keypad bit removed it
    // equals ControlModifier, so both PageUp keys pass the same comparison.
    return key->modifiers() & ~Qt::KeypadModifier;
}

bool IsKeypad(const QKeyEvent* key) {
    return (key->modifiers() & Qt::KeypadModifier) != 0;
}

} // namespace

// Builds the search field first, because the connections and the key handling below refer to it.
// Unlike the editing commands, these actions are enabled as they are connected.
void TMainWindow::CreateMarkingCommands() {
    QuickSearchEdit = new TQuickSearchEdit(AreaGrid);
    // Direction 0 marks a search for typed text; QuickSearchKeyDown passes -1 or 1 to step through
    // the matches. The text is captured by value, so the command owns its copy.
    connect(QuickSearchEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { RunCommand([this, text] { QuickFind(text, 0); }); });
    connect(QuickSearchEdit, &TQuickSearchEdit::FocusLost, this, [this] { CloseQuickSearch(); });

    const auto command = [this](QAction* action, void (TMainWindow::*handler)()) {
        action->setEnabled(true);
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    command(QuickSearchAction, &TMainWindow::StartQuickSearch);
    command(ShowMarkedAction, &TMainWindow::ShowMarked);
    command(ShowChangedAction, &TMainWindow::ShowChanged);
    command(ContextShowMarkedAction, &TMainWindow::ShowMarked);
    command(ContextShowChangedAction, &TMainWindow::ShowChanged);
    command(ContextMarkAllAction, &TMainWindow::MarkAll);
    command(ContextUnmarkAllAction, &TMainWindow::UnmarkAll);
    command(ContextInvertAllAction, &TMainWindow::InvertAll);
    command(SaveAllAction, &TMainWindow::SaveAll);
    command(SaveSquishAction, &TMainWindow::SaveSquish);
    command(SaveSqaFixAction, &TMainWindow::SaveSqaFix);

    // A radio item of the show group is checked as soon as it is chosen; a show command that
    // finds nothing to show puts the check mark back on the rows' own item. ShowAll checks
    // its item itself.
    ShownView = ShowAllAction;
    // The toggled signal also fires when the item is checked from code, which triggered does not,
    // so ShownView follows a ShowAll that no menu click started.
    connect(ShowAllAction, &QAction::toggled, this, [this](bool on) {
        if (on) {
            ShownView = ShowAllAction;
        }
    });

    // A double-click flips the mark of the row and repaints at once.
    connect(AreaGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            ToggleMark(true);
        }
    });
}

// ---- marks -----------------------------------------------------------------------------------

void TMainWindow::ToggleMark(bool repaint) {
    const QModelIndex current = AreaGrid->currentIndex();
    // The leading :: selects the free function that works on the data; without it the name would
    // resolve to this member. The same holds for the other :: calls in these commands.
    if (!current.isValid() || !::ToggleMark(D, static_cast<size_t>(current.row()))) {
        return;
    }
    // Without a repaint the move to the next row repaints the rows; the last row has none.
    if (repaint || current.row() == AreaGrid->Model()->rowCount() - 1) {
        AreaGrid->viewport()->update();
    }
    // This path does not go through RefreshGrid, so the statistics are written here.
    WriteStatistics();
}

void TMainWindow::MarkAll() {
    ::MarkAll(D);
    RefreshGrid();
}

void TMainWindow::UnmarkAll() {
    ::UnmarkAll(D);
    RefreshGrid();
}

void TMainWindow::InvertAll() {
    ::InvertAll(D);
    RefreshGrid();
}

// Searches from the current row and moves only if a marked row is found; otherwise the grid stays
// where it is.
void TMainWindow::PrevMarked() {
    const QModelIndex current = AreaGrid->currentIndex();
    if (!current.isValid()) {
        return;
    }
    if (const auto found = ::PrevMarked(D, static_cast<size_t>(current.row()))) {
        MoveToRow(static_cast<int>(*found), false);
    }
}

void TMainWindow::NextMarked() {
    const QModelIndex current = AreaGrid->currentIndex();
    if (!current.isValid()) {
        return;
    }
    if (const auto found = ::NextMarked(D, static_cast<size_t>(current.row()))) {
        MoveToRow(static_cast<int>(*found), false);
    }
}

// Makes a row current, selects it whole and scrolls to it. The row is checked against the model,
// so an out-of-range row or a grid without columns changes nothing.
void TMainWindow::MoveToRow(int row, bool toTop) {
    TAreaGridModel* model = AreaGrid->Model();
    if (row < 0 || row >= model->rowCount() || model->columnCount() == 0) {
        return;
    }
    const QModelIndex current = AreaGrid->currentIndex();
    // Keeps the current column, so moving between rows does not shift the cell sideways; column 0
    // serves when there is no current cell.
    const int column = current.isValid() ? current.column() : 0;
    const QModelIndex target = model->index(row, column);
    AreaGrid->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    // A quick search puts its match at the top. The other moves scroll only as far as is needed to
    // bring the row into sight.
    AreaGrid->scrollTo(target,
                       toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
    // A grid that had no current row has not signalled a move: its lists follow here.
    if (!current.isValid()) {
        FillSideLists(column, row);
    }
}

// ---- show commands ---------------------------------------------------------------------------

void TMainWindow::ShowMarked() {
    if (!::ShowMarked(D)) {
        // Choosing the radio item has already checked it, although the rows have not changed, so
        // the check mark goes back to the view still shown.
        RestoreShowCheck();
        ShowError("No Areas selected.");
        return;
    }
    ShownView = ShowMarkedAction;
    // The context menu's command ends here too, and its action is not the main menu's radio item,
    // so that item is checked explicitly.
    ShowMarkedAction->setChecked(true);
    RefreshGrid();
}

void TMainWindow::ShowChanged() {
    if (!::ShowChanged(D)) {
        RestoreShowCheck();
        ShowError("No Areas changed.");
        return;
    }
    ShownView = ShowChangedAction;
    ShowChangedAction->setChecked(true);
    RefreshGrid();
}

// If ShownView is the ShowAll item, checking it fires the toggled handler, which merely stores the
// same pointer again.
void TMainWindow::RestoreShowCheck() {
    if (ShownView != nullptr) {
        ShownView->setChecked(true);
    }
}

// ---- quick search ----------------------------------------------------------------------------

void TMainWindow::StartQuickSearch() {
    const std::vector<uint8_t>& codes = D.ViewScheme.Codes;
    const auto name = std::find(codes.begin(), codes.end(), uint8_t(tcName));
    // The field sits over the name column, so it cannot open when the view scheme lacks that
    // column. A field already open is left alone, with its text.
    if (name == codes.end() || QuickSearchEdit->isVisible()) {
        return;
    }
    // The position in the scheme's codes is the grid column: a name code in third place gives
    // column 2.
    const int column = static_cast<int>(name - codes.begin());
    // Stays disabled for as long as the field is open; CloseQuickSearch enables it again.
    QuickSearchAction->setEnabled(false);

    // Over the column's header cell, 2 pixels in from its top-left corner; kept inside the
    // grid when the column is scrolled out of sight.
    const QHeaderView* header = AreaGrid->horizontalHeader();
    QPoint at = header->pos() + QPoint(header->sectionViewportPosition(column) + 2, 2);
    // A column scrolled off to the left has a negative position: with the header at x 0, -50 + 2 =
    // -48 becomes 0. The inner max keeps the upper bound from falling below 0 in a grid narrower
    // than the field, as std::clamp requires low <= high.
    at.setX(std::clamp(at.x(), 0, std::max(0, AreaGrid->width() - QSEditWidth)));
    QuickSearchEdit->move(at);

    // Emptied without a search: opening the field moves nothing.
    {
        const QSignalBlocker quiet(QuickSearchEdit);
        QuickSearchEdit->clear();
    }
    QuickSearchEdit->SetMode(QuickSearchMode);
    QuickSearchEdit->show();
    QuickSearchEdit->raise();
    // Closing disables the field, and a disabled widget cannot take the focus, so it is enabled
    // before setFocus.
    QuickSearchEdit->setEnabled(true);
    QuickSearchEdit->setModified(false);
    QuickSearchEdit->setFocus(Qt::OtherFocusReason);
}

void TMainWindow::CloseQuickSearch() {
    // Hiding the field or moving the focus to the grid can raise FocusLost, which calls this
    // method again; the flag stops that nested call.
    if (ClosingQuickSearch || !QuickSearchEdit->isVisible()) {
        return;
    }
    ClosingQuickSearch = true;
    QuickSearchEdit->hide();
    QuickSearchEdit->setEnabled(false);
    AreaGrid->setFocus(Qt::OtherFocusReason);
    QuickSearchAction->setEnabled(true);
    ClosingQuickSearch = false;
}

void TMainWindow::QuickFind(const QString& text, int direction) {
    const QModelIndex current = AreaGrid->currentIndex();
    // With no current row the search starts from row 0.
    const size_t from = current.isValid() ? static_cast<size_t>(current.row()) : 0;
    // Typed text is compared in the files' own code page, byte for byte.
    const std::string bytes = ScreenText.ToOem(text);
    if (const auto found = ::QuickFind(D, bytes, direction, from, QuickSearchMode)) {
        if (static_cast<int>(*found) < AreaGrid->Model()->rowCount()) {
            MoveToRow(static_cast<int>(*found), true);
        }
    }
}

// ---- keys ------------------------------------------------------------------------------------

bool TMainWindow::MarkingKeyDown(QKeyEvent* key) {
    // Returns true when the key has been used up and false when it should go on to its normal
    // handling. The meaning of a key depends on whether the grid or the search field has the
    // focus.
    QWidget* focus = QApplication::focusWidget();
    if (focus == AreaGrid) {
        switch (key->key()) {
        case Qt::Key_Space:
        case Qt::Key_Insert: {
            // The mark is flipped before the Down key is sent, because ToggleMark works on
            // whatever row is current.
            ToggleMark(false);
            // The key goes on as the Down arrow: the grid moves to the next row.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            // sendEvent delivers the event before it returns, so an event on the stack is enough
            // here.
            QApplication::sendEvent(AreaGrid, &down);
            return true;
        }
        case Qt::Key_PageUp:
            if (Held(key) == Qt::ControlModifier) {
                RunCommand([this] { PrevMarked(); });
                return true;
            }
            break;
        case Qt::Key_PageDown:
            if (Held(key) == Qt::ControlModifier) {
                RunCommand([this] { NextMarked(); });
                return true;
            }
            break;
        case Qt::Key_Asterisk:
            // Only the keypad's asterisk inverts the marks. The one on the main keys leaves the
            // switch and is offered to AreaGridKeyDown.
            if (IsKeypad(key)) {
                RunCommand([this] { InvertAll(); });
                return true;
            }
            break;
        case Qt::Key_Plus:
            if (IsKeypad(key)) {
                // The key counts as used even while the mask command is disabled. Triggering the
                // action rather than calling the handler keeps to the action's own connection.
                if (MaskAction->isEnabled()) {
                    MaskAction->trigger();
                }
                return true;
            }
            break;
        case Qt::Key_Minus:
            if (IsKeypad(key)) {
                RunCommand([this] { UnmarkAll(); });
                return true;
            }
            break;
        default:
            break;
        }
        // Reached by each key the switch did not use, such as PageUp without Ctrl.
        return AreaGridKeyDown(key);
    }
    if (focus == QuickSearchEdit) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            CloseQuickSearch();
            return true;
        case Qt::Key_Q:
            if (Held(key) == Qt::AltModifier) {
                // Switches between matching anywhere and matching at the start. QuickFind reads
                // the mode on its next call; no search is started here.
                QuickSearchMode = QuickSearchMode == QuickSearchContains ? QuickSearchStartsWith
                                                                         : QuickSearchContains;
                QuickSearchEdit->SetMode(QuickSearchMode);
                return true;
            }
            break;
        default:
            break;
        }
        return QuickSearchKeyDown(key);
    }
    return false;
}

bool TMainWindow::AreaGridKeyDown(QKeyEvent* key) {
    // Tests only that Ctrl is among the modifiers, so Ctrl+Shift+Q opens the field as well,
    // whereas the PageUp and PageDown commands want Ctrl alone.
    if (key->key() == Qt::Key_Q && (key->modifiers() & Qt::ControlModifier)) {
        RunCommand([this] { StartQuickSearch(); });
        return true;
    }
    return false;
}

// Ctrl+PageUp searches backwards (-1) and Ctrl+PageDown forwards (1) for the text in the field.
// Other keys return false and so stay with the field for typing.
bool TMainWindow::QuickSearchKeyDown(QKeyEvent* key) {
    if (Held(key) != Qt::ControlModifier) {
        return false;
    }
    int direction = 0;
    if (key->key() == Qt::Key_PageUp) {
        direction = -1;
    } else if (key->key() == Qt::Key_PageDown) {
        direction = 1;
    } else {
        return false;
    }
    const QString text = QuickSearchEdit->text();
    RunCommand([this, text, direction] { QuickFind(text, direction); });
    return true;
}
