/*
 * Edits an order of tags and a list of named schemes, for sorting or for viewing as D.SortMode
 * says. Each opening fills the lists from the current TScheme; the order list is then a working
 * copy, written to TScheme::Order only when the dialog is accepted. The scheme operations change
 * the TScheme in memory at once and enable the save button, whose state serves as the unsaved mark
 * until done stores it. Schemes reach the file only through SaveSchemes. Two flags, Filling and
 * MousePicking, keep list changes from asking the load question at the wrong moment.
 */
#include "ui/dialogs/schemeeditor.h"

#include "platform/errors.h"
#include "schemes/schemes.h"
#include "ui/dialogs/schemenamedialog.h"
#include "ui/messagebox.h"
#include "ui/panels.h"
#include "ui/screentext.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The tags the editor offers, in the order it lists them; the last two only for sort schemes.
const char* const AllowedTags[] = {
    "Name",          "Type",      "AKA",       "Links",     "R/O Nodes", "SeenBy Nodes",
    "Update Nodes",  "Pass-Thru", "Strip Pvt", "Hide Msgs", "Keep Msgs", "Keep Days",
    "Skip Msgs",     "Group",     "Desc",      "Access",    "Visible",   "Rescan",
    "Passive Nodes", "Orphan",    "Selected"};
// Counted from the end of AllowedTags: of its 21 tags a view scheme is offered the first 19, up to
// "Passive Nodes". A new tag for both kinds therefore goes before "Orphan".
constexpr int SortOnlyTags = 2;

QPushButton* Button(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter presses OK, whichever button has the focus.
    button->setAutoDefault(false);
    return button;
}

QListWidget* ListBox(const char* name, QWidget* parent) {
    auto* box = new QListWidget(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    return box;
}

// A panel's content: the widgets top to bottom, the first taking the spare height.
QWidget* Column(std::initializer_list<QWidget*> widgets) {
    auto* column = new QWidget;
    // Only the title bar is blue: the inside has the dialog's own colour.
    QPalette own = column->palette();
    own.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    column->setPalette(own);
    column->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(4, 4, 4, 4);
    bool first = true;
    for (QWidget* widget : widgets) {
        // A null entry stands for a stretching gap that pushes the widgets after it to the bottom.
        // It does not count as the first widget.
        if (widget == nullptr) {
            layout->addStretch(1);
            continue;
        }
        // The widgets were created as children of the dialog; from here on the column owns them.
        widget->setParent(column);
        layout->addWidget(widget, first ? 1 : 0);
        first = false;
    }
    return column;
}

} // namespace

TSchemeEditor::TSchemeEditor(Datas& d, const TScreenText& text, TShadow* shadow, QWidget* parent)
    : QDialog(parent), D(d), Text(text) {
    setObjectName(QStringLiteral("SchemeEditor"));
    setModal(true);

    TagsBox = ListBox("TagsBox", this);
    AddTagButton = Button("AddTagButton", QStringLiteral("&Add"), this);
    DeleteTagButton = Button("DeleteTagButton", QStringLiteral("De&lete"), this);
    OrderBox = ListBox("OrderBox", this);
    QFont bold = OrderBox->font();
    bold.setBold(true);
    OrderBox->setFont(bold);
    UpButton = Button("UpButton", QStringLiteral("&Up"), this);
    DownButton = Button("DownButton", QStringLiteral("&Down"), this);
    UpdateSchemeButton = Button("UpdateSchemeButton", QStringLiteral("U&pdate Scheme"), this);
    AddSchemeButton = Button("AddSchemeButton", QStringLiteral("Add &Scheme"), this);
    SaveSchemesButton = Button("SaveSchemesButton", QStringLiteral("Sa&ve Schemes"), this);
    CancelButton = Button("CancelButton", QStringLiteral("Cancel"), this);
    OkButton = Button("OkButton", QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    SchemesBox = ListBox("SchemesBox", this);
    SetDefaultButton = Button("SetDefaultButton", QStringLiteral("Set to De&fault"), this);
    DeleteSchemeButton = Button("DeleteSchemeButton", QStringLiteral("Dele&te"), this);
    RenameButton = Button("RenameButton", QStringLiteral("&Rename"), this);
    DefaultSchemeLabel = new QLabel(QStringLiteral("Default Scheme:"), this);
    DefaultSchemeLabel->setObjectName(QStringLiteral("DefaultSchemeLabel"));
    DefaultSchemeEdit = new QLineEdit(this);
    DefaultSchemeEdit->setObjectName(QStringLiteral("DefaultSchemeEdit"));
    DefaultSchemeEdit->setReadOnly(true);
    // The field only displays the name, so Tab passes it by.
    DefaultSchemeEdit->setFocusPolicy(Qt::NoFocus);

    TagsPanel = new TTitledBox(QStringLiteral("Allowed Tags"),
                               Column({TagsBox, AddTagButton, DeleteTagButton}), 150, this);
    TagsPanel->setObjectName(QStringLiteral("TagsPanel"));
    OrderPanel = new TTitledBox(QString(), Column({OrderBox, UpButton, DownButton}), 150, this);
    OrderPanel->setObjectName(QStringLiteral("OrderPanel"));
    OperationPanel = new TTitledBox(QStringLiteral("Operation"),
                                    Column({UpdateSchemeButton, AddSchemeButton, SaveSchemesButton,
                                            nullptr, CancelButton, OkButton}),
                                    130, this);
    OperationPanel->setObjectName(QStringLiteral("OperationPanel"));
    // The update button is first in the column but must not take the spare height.
    static_cast<QVBoxLayout*>(OperationPanel->Content->layout())->setStretch(0, 0);
    SchemesPanel = new TTitledBox(QString(),
                                  Column({SchemesBox, SetDefaultButton, DeleteSchemeButton,
                                          RenameButton, DefaultSchemeLabel, DefaultSchemeEdit}),
                                  180, this);
    SchemesPanel->setObjectName(QStringLiteral("SchemesPanel"));

    auto* layout = new QHBoxLayout(this);
    for (TTitledBox* panel : {TagsPanel, OrderPanel, OperationPanel, SchemesPanel}) {
        layout->addWidget(panel, panel == OperationPanel ? 0 : 1);
    }
    resize(720, 450);

    // One name dialog serves both adding and renaming; its help topic is set at each opening, when
    // the kind of scheme is known.
    NameDialog = new TSchemeNameDialog(shadow, this);
    connect(NameDialog, &TSchemeNameDialog::HelpRequested, this, &TSchemeEditor::HelpRequested);

    connect(AddTagButton, &QPushButton::clicked, this, &TSchemeEditor::AddTag);
    connect(DeleteTagButton, &QPushButton::clicked, this, &TSchemeEditor::DeleteTag);
    connect(UpButton, &QPushButton::clicked, this, &TSchemeEditor::MoveUp);
    connect(DownButton, &QPushButton::clicked, this, &TSchemeEditor::MoveDown);
    connect(UpdateSchemeButton, &QPushButton::clicked, this, &TSchemeEditor::UpdateScheme);
    connect(AddSchemeButton, &QPushButton::clicked, this, &TSchemeEditor::AddScheme);
    connect(SaveSchemesButton, &QPushButton::clicked, this, &TSchemeEditor::SaveSchemes);
    connect(SetDefaultButton, &QPushButton::clicked, this, &TSchemeEditor::SetDefaultScheme);
    connect(DeleteSchemeButton, &QPushButton::clicked, this, &TSchemeEditor::DeleteScheme);
    connect(RenameButton, &QPushButton::clicked, this, &TSchemeEditor::RenameScheme);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(OkButton, &QPushButton::clicked, this, &TSchemeEditor::AcceptOrder);

    // A scheme chosen with the keyboard asks at once; one chosen with the mouse asks on the
    // click (a click on the scheme already selected asks again).
    connect(SchemesBox, &QListWidget::currentRowChanged, this, [this](int row) {
        // Filling silences the row changes FillSchemes causes itself; MousePicking leaves a mouse
        // choice to itemClicked below, so one click does not ask twice.
        if (!Filling && !MousePicking && row >= 0) {
            SchemeChosen();
        }
    });
    connect(SchemesBox, &QListWidget::itemClicked, this, [this] { SchemeChosen(); });
    // Mouse events of a list go to its viewport, so the filter sits there. It sees a press before
    // the list does and sets MousePicking before the row changes.
    SchemesBox->viewport()->installEventFilter(this);

    // Unavailable until a scheme operation changes something.
    SaveSchemesButton->setEnabled(false);
}

// The mode is read at each call, so D.SortMode has to stay the same while the dialog is open: a
// change midway would send the edits of one kind into the other. The reference points into D,
// which is why a const method can hand out something to modify.
TScheme& TSchemeEditor::Scheme() const {
    return D.SortMode ? D.SortScheme : D.ViewScheme;
}

std::string TSchemeEditor::FileName() const {
    return D.SortMode ? SortSchemeFileName : ViewSchemeFileName;
}

int TSchemeEditor::HelpTopic() const {
    return D.SortMode ? SortSchemesHelpTopic : ViewSchemesHelpTopic;
}

void TSchemeEditor::showEvent(QShowEvent* event) {
    // A window-system show (back from being minimised) keeps the lists as they are.
    if (!event->spontaneous()) {
        const bool sort = D.SortMode;
        const TScheme& scheme = Scheme();
        TagsBox->clear();
        // Sort mode offers all the tags; view mode drops the last SortOnlyTags of them.
        const int offered = static_cast<int>(std::size(AllowedTags)) - (sort ? 0 : SortOnlyTags);
        for (int i = 0; i < offered; ++i) {
            TagsBox->addItem(QString::fromLatin1(AllowedTags[i]));
        }
        TagsBox->setCurrentRow(0);
        setWindowTitle(sort ? QStringLiteral("Edit Sort Schemes")
                            : QStringLiteral("Edit View Schemes"));
        SchemesPanel->Title->setText(sort ? QStringLiteral("Sort Schemes List")
                                          : QStringLiteral("View Schemes List"));
        OrderPanel->Title->setText(sort ? QStringLiteral("Sort Order")
                                        : QStringLiteral("View Order"));
        NameDialog->HelpTopic = HelpTopic();

        // No scheme is selected at the start. The order shown is the one in use, which need not
        // match any of the named schemes.
        FillSchemes(-1);
        DefaultSchemeEdit->setText(Text.Ansi(scheme.DefaultName));
        OrderBox->clear();
        for (const std::string& tag : scheme.Order) {
            OrderBox->addItem(Text.Ansi(tag));
        }
        // Changes left unsaved at the last closing can still be saved now.
        SaveSchemesButton->setEnabled(scheme.Unsaved);
        TagsBox->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
}

void TSchemeEditor::FillSchemes(int select) {
    // Clearing and selecting both change the current row; without the flag each refill could ask
    // to load a scheme.
    Filling = true;
    SchemesBox->clear();
    for (const TNamedScheme& named : Scheme().Schemes) {
        SchemesBox->addItem(Text.Ansi(named.Name));
    }
    // Any index outside the list, such as -1 after the last scheme is deleted, leaves nothing
    // selected.
    if (select >= 0 && select < SchemesBox->count()) {
        SchemesBox->setCurrentRow(select);
    } else {
        SchemesBox->setCurrentRow(-1);
    }
    Filling = false;
}

int TSchemeEditor::SelectedScheme() const {
    const int row = SchemesBox->currentRow();
    // The current row alone is not enough: Ctrl+click can deselect an item that stays current.
    // Callers rely on the result being either -1 or a valid index into Schemes.
    const bool selected = row >= 0 && SchemesBox->item(row)->isSelected();
    return selected && row < static_cast<int>(Scheme().Schemes.size()) ? row : -1;
}

TStringList TSchemeEditor::OrderList() const {
    TStringList order;
    order.reserve(static_cast<size_t>(OrderBox->count()));
    for (int i = 0; i < OrderBox->count(); ++i) {
        // Converted back to ANSI, the form in which Order and Tags hold their texts.
        order.push_back(Text.ToAnsi(OrderBox->item(i)->text()));
    }
    return order;
}

void TSchemeEditor::MarkUnsaved() {
    // The button doubles as the unsaved mark: SaveSchemes disables it on success and done copies
    // its state into the scheme.
    SaveSchemesButton->setEnabled(true);
}

// ---- order list ----

void TSchemeEditor::AddTag() {
    const QListWidgetItem* tag = TagsBox->currentItem();
    if (tag == nullptr || !tag->isSelected()) {
        return;
    }
    // A tag may stand in the order once. Case is ignored, so a loaded "name" also keeps "Name"
    // from being added.
    for (int i = 0; i < OrderBox->count(); ++i) {
        if (OrderBox->item(i)->text().compare(tag->text(), Qt::CaseInsensitive) == 0) {
            return;
        }
    }
    OrderBox->addItem(tag->text());
}

void TSchemeEditor::DeleteTag() {
    const int row = OrderBox->currentRow();
    if (row < 0 || !OrderBox->item(row)->isSelected()) {
        return;
    }
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete OrderBox->takeItem(row);
}

void TSchemeEditor::MoveUp() {
    const int row = OrderBox->currentRow();
    if (row <= 0 || !OrderBox->item(row)->isSelected()) {
        return;
    }
    // The item is taken out before it is put back. With A, B, C and row 2, taking C leaves A, B,
    // and inserting at 1 gives A, C, B.
    OrderBox->insertItem(row - 1, OrderBox->takeItem(row));
    // The moved tag stays current, so pressing the button again carries it further.
    OrderBox->setCurrentRow(row - 1);
}

void TSchemeEditor::MoveDown() {
    const int row = OrderBox->currentRow();
    if (row < 0 || row + 1 >= OrderBox->count() || !OrderBox->item(row)->isSelected()) {
        return;
    }
    // The target index applies to the list already shortened by one. With A, B, C and row 0,
    // taking A leaves B, C, and inserting at 1 gives B, A, C.
    OrderBox->insertItem(row + 1, OrderBox->takeItem(row));
    OrderBox->setCurrentRow(row + 1);
}

void TSchemeEditor::SchemeChosen() {
    const int selected = SelectedScheme();
    if (selected < 0 || !TMessageBox::Ask(this, QStringLiteral("Load scheme into order list?"))) {
        return;
    }
    // The scheme's tags replace the whole order list, and edits made there are lost, hence the
    // question. The order in use changes only on OK.
    OrderBox->clear();
    for (const std::string& tag : Scheme().Schemes[static_cast<size_t>(selected)].Tags) {
        OrderBox->addItem(Text.Ansi(tag));
    }
}

// ---- scheme operations ----

bool TSchemeEditor::NameAccepted(const QString& name) {
    if (!SchemeNameWritable(Text.ToAnsi(name))) {
        TMessageBox::Error(this, QStringLiteral("A scheme name cannot hold a double quote (\"): "
                                                "the scheme file could not give the name back."));
        return false;
    }
    // The name has to survive the trip to ANSI and back unchanged; a difference means some
    // character has no place in the code page and would be stored as something else.
    if (Text.Ansi(Text.ToAnsi(name)) != name) {
        TMessageBox::Error(this, QStringLiteral("The name \"%1\" holds a character the scheme "
                                                "file's code page lacks.")
                                     .arg(name));
        return false;
    }
    return true;
}

void TSchemeEditor::AddScheme() {
    const std::optional<QString> name = NameDialog->Ask(QString());
    if (!name || name->isEmpty() || !NameAccepted(*name)) {
        return;
    }
    std::vector<TNamedScheme>& schemes = Scheme().Schemes;
    // The new scheme takes the order list as it stands, not the tags of the selected scheme.
    schemes.push_back({Text.ToAnsi(*name), OrderList()});
    // Selects the new last row. FillSchemes does this silently, so the load question is not asked
    // for a scheme that was just made from the order list.
    FillSchemes(static_cast<int>(schemes.size()) - 1);
    MarkUnsaved();
}

void TSchemeEditor::UpdateScheme() {
    const int selected = SelectedScheme();
    if (selected < 0) {
        return;
    }
    TNamedScheme& named = Scheme().Schemes[static_cast<size_t>(selected)];
    if (!TMessageBox::Ask(this, QStringLiteral("Update scheme \"") + Text.Ansi(named.Name) +
                                    QStringLiteral("\"?"))) {
        return;
    }
    // Replaces the tags in memory only; the order list stays as it is and the file waits for
    // SaveSchemes.
    named.Tags = OrderList();
    MarkUnsaved();
}

void TSchemeEditor::RenameScheme() {
    const int selected = SelectedScheme();
    if (selected < 0) {
        return;
    }
    TScheme& scheme = Scheme();
    const std::optional<QString> name =
        NameDialog->Ask(Text.Ansi(scheme.Schemes[static_cast<size_t>(selected)].Name));
    if (!name || name->isEmpty() || !NameAccepted(*name)) {
        return;
    }
    TNamedScheme& named = scheme.Schemes[static_cast<size_t>(selected)];
    const std::string newName = Text.ToAnsi(*name);
    // The default follows its scheme to the new name.
    if (named.Name == scheme.DefaultName) {
        scheme.DefaultName = newName;
        DefaultSchemeEdit->setText(*name);
    }
    // Set after the comparison with DefaultName, which needs the old name. Changed first, the
    // default would keep pointing to a name that no longer exists.
    named.Name = newName;
    FillSchemes(selected);
    MarkUnsaved();
}

void TSchemeEditor::SetDefaultScheme() {
    const int selected = SelectedScheme();
    if (selected < 0) {
        return;
    }
    TScheme& scheme = Scheme();
    // The default is kept by name and not by index, so deleting other schemes does not shift it,
    // while RenameScheme has to carry it along.
    scheme.DefaultName = scheme.Schemes[static_cast<size_t>(selected)].Name;
    DefaultSchemeEdit->setText(Text.Ansi(scheme.DefaultName));
    MarkUnsaved();
}

void TSchemeEditor::DeleteScheme() {
    const int selected = SelectedScheme();
    if (selected < 0) {
        return;
    }
    std::vector<TNamedScheme>& schemes = Scheme().Schemes;
    // The selection afterwards stays on the same row, or moves to the new last one. Deleting row 2
    // of three gives min(2, 1) = 1; deleting the only scheme gives min(0, -1) = -1, so nothing is
    // selected.
    schemes.erase(schemes.begin() + selected);
    // The default name stays, even when it named the scheme deleted.
    FillSchemes(std::min(selected, static_cast<int>(schemes.size()) - 1));
    MarkUnsaved();
}

void TSchemeEditor::SaveSchemes() {
    try {
        // A failure arrives as TIoError and returns before the button is disabled, so saving can
        // be tried again and the changes still count as unsaved.
        SaveSchemeFile(Scheme(), FileName());
    } catch (const TIoError& error) {
        TMessageBox::Error(this, QString::fromStdString(error.what()) +
                                     QStringLiteral("\nThe schemes are not saved; the file is as "
                                                    "it was."));
        return;
    }
    SaveSchemesButton->setEnabled(false);
}

// ---- closing ----

void TSchemeEditor::AcceptOrder() {
    // A sort order may be empty, a view order may not. On refusal the dialog stays open with its
    // lists untouched.
    if (!D.SortMode && OrderBox->count() == 0) {
        TMessageBox::Error(this,
                           QStringLiteral("View Order Box must contain at least one position."));
        return;
    }
    accept();
}

void TSchemeEditor::done(int result) {
    // Both accept and reject end here, which makes this the one place where the order is taken
    // over and the unsaved mark stored.
    TScheme& scheme = Scheme();
    if (result == QDialog::Accepted) {
        scheme.Order = OrderList();
    }
    // The scheme operations are not undone by Cancel, so whether they are saved is kept
    // either way: the next opening offers to save what is still unsaved.
    scheme.Unsaved = SaveSchemesButton->isEnabled();
    QDialog::done(result);
}

void TSchemeEditor::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes through the button and so through the check in AcceptOrder. Escape is left to
        // QDialog, which rejects.
        OkButton->click();
        return;
    case Qt::Key_F1:
        emit HelpRequested(HelpTopic());
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TSchemeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SchemesBox->viewport()) {
        // A mouse choice runs in this order: the press sets the flag, the list changes its row
        // silently, the release clears the flag, then itemClicked asks. Without the flag the modal
        // question would open in the middle of the press. The second press of a double click
        // arrives as its own event type and needs the same treatment.
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick) {
            MousePicking = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            MousePicking = false;
        }
    }
    // The events are only watched; passing them on lets the list select and click as usual.
    return QDialog::eventFilter(watched, event);
}
