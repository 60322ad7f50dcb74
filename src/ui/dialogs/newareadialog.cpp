/*
 * Collects the data of one new area in a form that closes on OK only when the checker finds no
 * problem. The constructor builds and connects the controls once; Prepare then has to fill them,
 * as the address and file boxes have no items before it. While PathTyped is false, edits of the
 * tag or the template rewrite the path; typing or browsing a path stops that. Params reads the
 * controls afresh at each call, so it gives what AcceptArea checked as long as nothing is edited
 * in between. Texts are Unicode in the controls and become OEM or ANSI bytes on the way out.
 */
#include "ui/dialogs/newareadialog.h"

#include "areas/datas.h"
#include "areas/host.h"
#include "edits/echolist.h"
#include "settings/settings.h"
#include "ui/dialogs/keypreviewdialog.h"
#include "ui/screentext.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLineEdit* Field(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Set files are file system paths, so they are decoded as file names and not through the screen
// text's code pages.
QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

TStringList SplitAddressList(const std::string& text) {
    TStringList list;
    std::string word;
    // The blank added at the end closes the last word, which no separator may follow. Runs of
    // separators give no empty entries: "2:5020/52, 2:5030/1" meets the comma, then the blank with
    // an empty word, and yields two addresses.
    for (char c : text + " ") {
        if (c == ' ' || c == '\t' || c == ',' || c == ';') {
            if (!word.empty()) {
                list.push_back(word);
                word.clear();
            }
        } else {
            word += c;
        }
    }
    return list;
}

TNewAreaDialog::TNewAreaDialog(const Datas& d, TSettings& settings, THost& host,
                               const TScreenText& text, QWidget* parent)
    : QDialog(parent), D(d), Settings(settings), Host(host), Text(text) {
    setObjectName(QStringLiteral("NewAreaDialog"));
    setWindowTitle(QStringLiteral("New Area"));
    setModal(true);

    TypeBox = new QComboBox(this);
    TypeBox->setObjectName(QStringLiteral("TypeBox"));
    // In the order of the area type codes.
    TypeBox->addItems({QStringLiteral("NetArea"), QStringLiteral("EchoArea"),
                       QStringLiteral("BadArea"), QStringLiteral("DupeArea")});
    TagEdit = Field("TagEdit", this);
    PathEdit = Field("PathEdit", this);
    PathEditBrowse = PathEdit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                         QLineEdit::TrailingPosition);
    PathEditBrowse->setObjectName(QStringLiteral("PathEditBrowse"));
    PathEditBrowse->setToolTip(QStringLiteral("Browse..."));
    PathTemplateEdit = Field("PathTemplateEdit", this);
    PathTemplateEdit->setToolTip(
        QStringLiteral("%t: the tag in lower case as a file name, %T: the tag as written"));
    OptionWordsEdit = Field("OptionWordsEdit", this);
    OptionWordsEdit->setPlaceholderText(QStringLiteral("-$ -$m500"));
    AkaBox = new QComboBox(this);
    AkaBox->setObjectName(QStringLiteral("AkaBox"));
    LinksEdit = Field("LinksEdit", this);
    LinksEdit->setPlaceholderText(QStringLiteral("2:5020/52 2:5030/1"));
    FileBox = new QComboBox(this);
    FileBox->setObjectName(QStringLiteral("FileBox"));
    GroupEdit = Field("GroupEdit", this);
    DescEdit = Field("DescEdit", this);
    SqaFixNote = new QLabel(this);
    SqaFixNote->setObjectName(QStringLiteral("SqaFixNote"));
    SqaFixNote->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Type"), TypeBox);
    form->addRow(QStringLiteral("T&ag"), TagEdit);
    form->addRow(QStringLiteral("&Path"), PathEdit);
    form->addRow(QStringLiteral("Path te&mplate"), PathTemplateEdit);
    form->addRow(QStringLiteral("&Option words"), OptionWordsEdit);
    form->addRow(QStringLiteral("A&KA"), AkaBox);
    form->addRow(QStringLiteral("&Links"), LinksEdit);
    form->addRow(QStringLiteral("&File"), FileBox);
    form->addRow(QStringLiteral("&Group"), GroupEdit);
    form->addRow(QStringLiteral("&Description"), DescEdit);
    form->addRow(QString(), SqaFixNote);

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

    connect(OkButton, &QPushButton::clicked, this, &TNewAreaDialog::AcceptArea);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PathEditBrowse, &QAction::triggered, this, &TNewAreaDialog::BrowsePath);
    connect(TagEdit, &QLineEdit::textEdited, this, &TNewAreaDialog::UpdatePathFromTemplate);
    connect(PathTemplateEdit, &QLineEdit::textEdited, this,
            &TNewAreaDialog::UpdatePathFromTemplate);
    // textEdited comes from the user's edits and not from setText, so a path written by
    // UpdatePathFromTemplate does not count as typed.
    connect(PathEdit, &QLineEdit::textEdited, this, [this](const QString& path) {
        // An emptied path follows the template again.
        PathTyped = !path.isEmpty();
        if (!PathTyped) {
            UpdatePathFromTemplate();
        }
    });
    // Connected last: TypeChanged writes to GroupEdit, DescEdit and SqaFixNote, which have to
    // exist, and filling TypeBox above already changes its index.
    connect(TypeBox, &QComboBox::currentIndexChanged, this, &TNewAreaDialog::TypeChanged);
}

void TNewAreaDialog::Prepare(const std::vector<std::string>& setFiles) {
    SetFiles = setFiles;
    TypeBox->setCurrentIndex(atEchoArea);
    for (QLineEdit* field : {TagEdit, PathEdit, OptionWordsEdit, LinksEdit, GroupEdit, DescEdit}) {
        field->clear();
    }
    PathTemplateEdit->setText(Text.Oem(Settings.Config.AreaPathTemplate));
    PathTyped = false;
    AkaBox->clear();
    TStringList addresses;
    // The main address goes in first, as the first item added to an empty box becomes the chosen
    // one. It is skipped when the list repeats it: main 2:5020/52 with the list 2:5020/52,
    // 2:5030/1 gives two items, not three.
    if (!D.MainAddress.empty()) {
        addresses.push_back(D.MainAddress);
    }
    for (const std::string& a : D.AddressList) {
        if (std::find(addresses.begin(), addresses.end(), a) == addresses.end()) {
            addresses.push_back(a);
        }
    }
    for (const std::string& a : addresses) {
        AkaBox->addItem(Text.Oem(a));
    }
    FileBox->clear();
    // One item for each entry of SetFiles, in the same order: Params finds the file by the item's
    // index.
    for (const std::string& f : setFiles) {
        FileBox->addItem(PathText(f));
    }
    // Called directly, because the box sends no signal when it already stood at the echo area, and
    // the settings may have changed since the last opening.
    TypeChanged();
    TagEdit->setFocus();
}

std::string TNewAreaDialog::PathTemplate() const {
    return Text.ToOem(PathTemplateEdit->text());
}

TNewAreaParams TNewAreaDialog::Params() const {
    TNewAreaParams p;
    // The index serves as the area type code. With nothing chosen it is -1, which the cast would
    // turn into 255; the lower bound makes it 0.
    p.AreaType = static_cast<uint8_t>(std::max(0, TypeBox->currentIndex()));
    p.Tag = Text.ToOem(TagEdit->text().trimmed());
    p.Path = Text.ToOem(PathEdit->text().trimmed());
    p.OptionWords = Text.ToOem(OptionWordsEdit->text());
    p.Aka = AkaBox->currentIndex() >= 0 ? Text.ToOem(AkaBox->currentText()) : std::string();
    p.Links = SplitAddressList(Text.ToOem(LinksEdit->text()));
    // Closed fields may still hold text typed under another type, so they are left out and Group
    // and Desc stay as TNewAreaParams sets them up. The description is stored as ANSI, the other
    // typed texts as OEM.
    if (GroupEdit->isEnabled()) {
        p.Group = Text.ToOem(GroupEdit->text().trimmed());
        p.Desc = Text.ToAnsi(DescEdit->text().trimmed());
    }
    const int file = FileBox->currentIndex();
    // The path is taken from SetFiles and not from the item's text, so the original bytes come
    // back whatever the decoding for display did.
    if (file >= 0 && static_cast<size_t>(file) < SetFiles.size()) {
        p.File = SetFiles[static_cast<size_t>(file)];
    }
    return p;
}

void TNewAreaDialog::UpdatePathFromTemplate() {
    if (PathTyped) {
        return;
    }
    const std::string pathTemplate = PathTemplate();
    const std::string tag = Text.ToOem(TagEdit->text().trimmed());
    // Without a tag or with a faulty template the path is emptied, so that one made from an
    // earlier tag does not linger.
    if (tag.empty() || !PathTemplateProblem(pathTemplate).empty()) {
        PathEdit->clear();
        return;
    }
    PathEdit->setText(Text.Oem(ExpandPathTemplate(pathTemplate, tag)));
}

void TNewAreaDialog::TypeChanged() {
    const bool echo = TypeBox->currentIndex() == atEchoArea;
    const bool parma = Settings.Config.ParmaTosserCompatible;
    // With ParmaTosserCompatible the fields are open for all four types; otherwise they need both
    // a SqaFix configuration in use and an echo area. The notes below follow the same order, so
    // the Parma text wins when both settings apply.
    const bool open = parma || (Settings.SqaFixInUse() && echo);
    for (QLineEdit* field : {GroupEdit, DescEdit}) {
        field->setEnabled(open);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, open ? QColor(Qt::white) : QColor(192, 192, 192));
        field->setPalette(palette);
    }
    if (parma) {
        SqaFixNote->setText(QStringLiteral("Group and description go into the Squish statement "
                                           "(\"-$g\", \"-$n\"): they need \"-$\"."));
    } else if (open) {
        SqaFixNote->setText(
            QStringLiteral("The SqaFix statement goes at the end of the SqaFix configuration."));
    } else if (Settings.SqaFixInUse()) {
        SqaFixNote->setText(QStringLiteral("Only an echo area gets a SqaFix statement."));
    } else {
        SqaFixNote->setText(QStringLiteral("No SqaFix configuration is in use."));
    }
}

void TNewAreaDialog::AcceptArea() {
    const std::string pathTemplate = PathTemplate();
    // An empty template is let through here, since the path can be typed by hand. A faulty one
    // stops OK even when the path was typed, as it would be stored in the settings below.
    if (!pathTemplate.empty()) {
        const std::string problem = PathTemplateProblem(pathTemplate);
        if (!problem.empty()) {
            Host.ShowError("The " + problem + ".");
            PathTemplateEdit->setFocus();
            return;
        }
    }
    // The checker fills a local area that is dropped on return; only the problem text counts here,
    // and an empty one means the area passed.
    TNewAreaChecker checker(D, Settings, SetFiles);
    TArea area;
    const std::string problem = checker.Check(Params(), area);
    if (!problem.empty()) {
        Host.ShowError(problem);
        return;
    }
    // Reached only after the check passed, so a refused area leaves the settings alone.
    if (pathTemplate != Settings.Config.AreaPathTemplate) {
        Settings.Config.AreaPathTemplate = pathTemplate;
        SaveSettings(Settings, Host); // a failure is shown; the area is added all the same
    }
    accept();
}

void TNewAreaDialog::BrowsePath() {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("PathDialog"));
    // A new message base need not exist yet, so this is a save dialog that takes any name; picking
    // an existing one asks no overwrite question, as nothing is written here.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowTitle(QStringLiteral("Message base"));
    const QFileInfo current(PathEdit->text());
    // Starts in the folder of the path already entered, if that folder exists, else in the current
    // directory.
    dialog.setDirectory(!PathEdit->text().isEmpty() && current.absoluteDir().exists()
                            ? current.absolutePath()
                            : QDir::currentPath());
    if (!PathEdit->text().isEmpty()) {
        dialog.selectFile(current.fileName());
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        PathEdit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
        // setText sends no textEdited, so the flag is set by hand; otherwise the next edit of the
        // tag would replace the browsed path.
        PathTyped = true;
    }
}

void TNewAreaDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Going through the button gives Enter the same checks as a mouse click on OK.
        OkButton->click();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    case Qt::Key_F1:
        emit HelpRequested(NewAreaHelpTopic);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
