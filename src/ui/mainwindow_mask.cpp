// The main window's selection mask, sort and view commands, the outside editor and help.
#include "ui/mainwindow.h"

#include "areas/nodes.h"
#include "areas/views.h"
#include "platform/launch.h"
#include "schemes/mask.h"
#include "schemes/schemes.h"
#include "settings/settings.h"
#include "ui/dialogs/schemeeditor.h"
#include "ui/dialogs/selectionmaskdialog.h"
#include "ui/help.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString LocalText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// Runs a modal dialog of the window; true on OK. The keys come back to the window afterwards,
// also where no window manager hands the focus back.
bool RunDialog(QDialog* dialog) {
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    if (QWidget* owner = dialog->parentWidget()) {
        owner->activateWindow();
    }
    return confirmed;
}

} // namespace

void TMainWindow::CreateMaskCommands() {
    const auto command = [this](QAction* action, void (TMainWindow::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    };
    command(MaskAction, &TMainWindow::SelectMask);
    command(ContextSelectionMaskAction, &TMainWindow::SelectMask);
    command(SortAction, &TMainWindow::EditSortSchemes);
    command(ContextSortSchemesAction, &TMainWindow::EditSortSchemes);
    command(ViewSchemesAction, &TMainWindow::EditViewSchemes);
    command(ContextViewSchemesAction, &TMainWindow::EditViewSchemes);
    command(EditSquishConfigAction, &TMainWindow::EditSquishConfig);
    command(EditSqaFixConfigAction, &TMainWindow::EditSqaFixConfig);
    command(ContentsAction, &TMainWindow::ShowHelpContents);
    for (QAction* action : {EditSquishConfigAction, EditSqaFixConfigAction, ContentsAction}) {
        action->setEnabled(true);
    }
}

void TMainWindow::SetSelectionMaskDialog(TSelectionMaskDialog* dialog) {
    MaskDialog = dialog;
    for (QAction* action : {MaskAction, ContextSelectionMaskAction}) {
        action->setEnabled(dialog != nullptr);
    }
    if (dialog != nullptr) {
        connect(dialog, &TSelectionMaskDialog::HelpRequested, this, &TMainWindow::ShowHelp,
                Qt::UniqueConnection);
    }
}

void TMainWindow::SetSchemeEditor(TSchemeEditor* editor) {
    Schemes = editor;
    for (QAction* action :
         {SortAction, ContextSortSchemesAction, ViewSchemesAction, ContextViewSchemesAction}) {
        action->setEnabled(editor != nullptr);
    }
    if (editor != nullptr) {
        connect(editor, &TSchemeEditor::HelpRequested, this, &TMainWindow::ShowHelp,
                Qt::UniqueConnection);
    }
}

// ---- selection mask ------------------------------------------------------------------------

void TMainWindow::SelectMask() {
    if (MaskDialog == nullptr || !RunDialog(MaskDialog)) {
        return;
    }
    D.CurrentMask = MaskDialog->ReadMask(D.CurrentMask);
    // Node words are found by their meaning too: "2:5020/11" finds a link written "11".
    const TNodeContext nodes = NodeContext(D, Config);
    ApplyMask(D, D.CurrentMask, MaskDialog->Action(), &nodes);
    RefreshGrid();
}

// ---- schemes -------------------------------------------------------------------------------

void TMainWindow::EditSortSchemes() {
    if (Schemes == nullptr) {
        return;
    }
    D.SortMode = true;
    if (!RunDialog(Schemes)) {
        return;
    }
    // The editor has made its order list the order in force.
    BuildTagCodes(D.SortScheme, D.SortScheme.Order);
    if (D.SortScheme.Codes.empty()) {
        // No sorting: the rows go back to the order of the files, every area shown.
        ShowAll();
    } else {
        RefreshGrid();
    }
}

void TMainWindow::EditViewSchemes() {
    if (Schemes == nullptr) {
        return;
    }
    D.SortMode = false;
    if (!RunDialog(Schemes)) {
        return;
    }
    BuildTagCodes(D.ViewScheme, D.ViewScheme.Order);
    RefreshGrid();
}

// ---- outside editor ------------------------------------------------------------------------

void TMainWindow::EditSquishConfig() {
    StartEditor(Config.Config.SquishConfig, "Squish", "Squish Config");
}

void TMainWindow::EditSqaFixConfig() {
    StartEditor(Config.Config.SqaFixConfig, "SqaFix", "SqaFix Config");
}

void TMainWindow::StartEditor(const std::string& path, const char* which, const char* setting) {
    const std::vector<std::string> command = EditorCommand(Config.Config.ExternalEditor, path);
    if (command.empty()) {
        ShowError("No outside editor is set. Name one in Options, Setup... (\"External "
                  "Editor\" on the Files page), for example mcedit, or xterm -e mcedit.");
        return;
    }
    if (path.empty()) {
        ShowError(std::string("No ") + which + " configuration file is set. Name it in Options, " +
                  "Setup... (\"" + setting + "\" on the Files page).");
        return;
    }
    QStringList arguments;
    for (size_t i = 1; i < command.size(); ++i) {
        arguments << LocalText(command[i]);
    }
    // Started as a program of its own, without a shell and without waiting for it.
    QProcess editor;
    editor.setProgram(LocalText(command.front()));
    editor.setArguments(arguments);
    if (!editor.startDetached()) {
        // The system's reason, without the name of the call that gave it.
        QString reason = editor.errorString();
        reason.remove(QRegularExpression(QStringLiteral("^exec[a-z]*: ")));
        ShowError("The outside editor \"" + command.front() +
                  "\" could not be started: " + reason.toStdString() +
                  ".\nCheck \"External Editor\" in Options, Setup... (Files page).");
    }
}

// ---- help ----------------------------------------------------------------------------------

void TMainWindow::ShowHelp(int topic) {
    OpenHelp(topic, true);
}

void TMainWindow::OpenHelp(int topic, bool activate) {
    // In front of the window that asked; a help window belonging to a modal dialog can be
    // used while the dialog is open.
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) {
        owner = this;
    }
    if (Help.isNull()) {
        Help = new THelpWindow(owner);
    } else if (Help->parentWidget() != owner) {
        Help->setParent(owner, Help->windowFlags());
    }
    Help->ShowTopic(topic, activate);
}

THelpWindow* TMainWindow::HelpWindow() const {
    return Help.data();
}

void TMainWindow::ShowHelpContents() {
    ShowHelp(HelpContentsTopic);
}

bool TMainWindow::HelpKeyDown(QKeyEvent* key) {
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    int topic = MainWindowHelpTopic;
    for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != this;
         w = w->parentWidget()) {
        const QVariant own = w->property("helpTopic");
        if (own.isValid()) {
            topic = own.toInt();
            break;
        }
    }
    RunCommand([this, topic] { ShowHelp(topic); });
    return true;
}
