/*
 * Gathers the values an echo list import gives to new areas and returns them as TImportParams. The
 * order is Prepare, then the modal run, then Params: Prepare fills the controls and remembers the
 * set files, and Params reads both back. AcceptImport stands between the OK button and accept(),
 * checks the path template and saves a changed one. Text converts between the Unicode of the
 * controls and the OEM code page of the settings and parameters.
 */
#include "ui/dialogs/importecholistdialog.h"

#include "areas/host.h"
#include "settings/settings.h"
#include "ui/dialogs/keypreviewdialog.h"
#include "ui/dialogs/newareadialog.h" // SplitAddressList
#include "ui/screentext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLineEdit* Field(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// File names are bytes in the file system's encoding, not OEM text, so they are decoded by QFile
// and not by Text.
QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

TImportEchoListDialog::TImportEchoListDialog(TSettings& settings, THost& host,
                                             const TScreenText& text, QWidget* parent)
    : QDialog(parent), Settings(settings), Host(host), Text(text) {
    setObjectName(QStringLiteral("ImportEchoListDialog"));
    setWindowTitle(QStringLiteral("Import Echolist"));
    setModal(true);

    ListLabel = new QLabel(this);
    ListLabel->setObjectName(QStringLiteral("ListLabel"));
    ListLabel->setTextFormat(Qt::PlainText);
    ListLabel->setWordWrap(true);
    PathTemplateEdit = Field("PathTemplateEdit", this);
    PathTemplateEdit->setToolTip(
        QStringLiteral("%t: the tag in lower case as a file name, %T: the tag as written"));
    LinksEdit = Field("LinksEdit", this);
    LinksEdit->setPlaceholderText(QStringLiteral("2:5020/52"));
    OptionWordsEdit = Field("OptionWordsEdit", this);
    OptionWordsEdit->setPlaceholderText(QStringLiteral("-$ -$m500"));
    GroupEdit = Field("GroupEdit", this);
    FileBox = new QComboBox(this);
    FileBox->setObjectName(QStringLiteral("FileBox"));
    UpdateDescCheck =
        new QCheckBox(QStringLiteral("&Update the descriptions of present tags"), this);
    UpdateDescCheck->setObjectName(QStringLiteral("UpdateDescCheck"));

    auto* form = new QFormLayout;
    form->addRow(ListLabel);
    form->addRow(QStringLiteral("Path te&mplate"), PathTemplateEdit);
    form->addRow(QStringLiteral("&Links"), LinksEdit);
    form->addRow(QStringLiteral("&Option words"), OptionWordsEdit);
    form->addRow(QStringLiteral("&Group"), GroupEdit);
    form->addRow(QStringLiteral("&File"), FileBox);
    form->addRow(UpdateDescCheck);

    // These buttons are not auto-default; Enter is handled in keyPressEvent.
    OkButton = NewDialogButton(TDialogButton::Ok, this);
    CancelButton = NewDialogButton(TDialogButton::Cancel, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(OkButton, &QPushButton::clicked, this, &TImportEchoListDialog::AcceptImport);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TImportEchoListDialog::Prepare(const TEchoList& list,
                                    const std::vector<std::string>& setFiles) {
    // The box shows decoded names only, so the original bytes are kept here and Params finds them
    // by row. The box must therefore hold exactly these files in this order.
    SetFiles = setFiles;
    const size_t count = list.Entries.size();
    // The numbers go into the suffix before the file name is joined to it, so a "%1" within a file
    // name is left alone. One entry reads "1 echo", none reads "0 echoes".
    ListLabel->setText(PathText(list.FileName) +
                       QStringLiteral(": %1 %2").arg(count).arg(
                           count == 1 ? QStringLiteral("echo") : QStringLiteral("echoes")));
    // The template is loaded afresh on each call, which drops an edit that was cancelled. The
    // links, option words and group are not touched and keep the text of the last use.
    PathTemplateEdit->setText(Text.Oem(Settings.Config.AreaPathTemplate));
    FileBox->clear();
    for (const std::string& f : setFiles) {
        FileBox->addItem(PathText(f));
    }
    // The group and the description update are offered only with SqaFix in use or the Parma Tosser
    // setting on.
    const bool groups = Settings.SqaFixInUse() || Settings.Config.ParmaTosserCompatible;
    GroupEdit->setEnabled(groups);
    UpdateDescCheck->setEnabled(groups);
    UpdateDescCheck->setChecked(false);
    PathTemplateEdit->setFocus();
}

TImportParams TImportEchoListDialog::Params() const {
    TImportParams p;
    p.PathTemplate = Text.ToOem(PathTemplateEdit->text().trimmed());
    p.Links = SplitAddressList(Text.ToOem(LinksEdit->text()));
    p.OptionWords = Text.ToOem(OptionWordsEdit->text());
    // A disabled field may still show text from an earlier run; it is left out and Group keeps its
    // default.
    if (GroupEdit->isEnabled()) {
        p.Group = Text.ToOem(GroupEdit->text().trimmed());
    }
    const int file = FileBox->currentIndex();
    // currentIndex() is -1 when the box is empty; File then keeps its default.
    if (file >= 0 && static_cast<size_t>(file) < SetFiles.size()) {
        p.File = SetFiles[static_cast<size_t>(file)];
    }
    p.UpdateDesc = UpdateDescCheck->isEnabled() && UpdateDescCheck->isChecked();
    return p;
}

void TImportEchoListDialog::AcceptImport() {
    // Trimmed and converted just as in Params, so the text checked here is the text the import
    // gets.
    const std::string pathTemplate = Text.ToOem(PathTemplateEdit->text().trimmed());
    const std::string problem = PathTemplateProblem(pathTemplate);
    // An empty result means the template can be used; otherwise it is a phrase that fits between
    // "The " and the full stop.
    if (!problem.empty()) {
        Host.ShowError("The " + problem + ".");
        PathTemplateEdit->setFocus();
        return;
    }
    // Both sides are in the OEM code page, so the settings are written only when the template
    // really differs.
    if (pathTemplate != Settings.Config.AreaPathTemplate) {
        Settings.Config.AreaPathTemplate = pathTemplate;
        SaveSettings(Settings, Host); // a failure is shown; the import goes on
    }
    accept();
}

// There is no key preview in this dialog: a key arrives here once the focused control has let it
// pass. Enter clicks the button instead of calling accept(), so the template check cannot be
// skipped.
void TImportEchoListDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OkButton->click();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F1:
        emit HelpRequested(ImportEchoListHelpTopic);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
