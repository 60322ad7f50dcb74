/*
 * Edits the program's settings on three tabbed pages, holding the values in the widgets until OK.
 * An opening show event copies the settings into the controls through FillFromSettings, the
 * operator changes them by hand or through Browse, and AcceptSettings copies them back into the
 * same TSettings object. Cancel writes nothing there. The ParmaTosser box governs the SqaFix box
 * and its path field, and that rule is applied both when the controls are filled and when the
 * operator clicks. File problems are reported through the THost reference before anything is
 * stored.
 */
#include "ui/dialogs/setupdialog.h"

#include "areas/host.h"
#include "platform/numbers.h"
#include "settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <utility>

namespace {

constexpr int SetupHelpTopic = 10;

// One entry of a file dialog's filter list: the text the operator sees and the patterns it
// stands for. The file dialog is told to hide the patterns, so that the Windows-style "*.*"
// can stay in the text while "*" shows every file, dots or not.
struct TFilter {
    // Both pointers are borrowed, not owned. They must point to zero-terminated UTF-16 text,
    // because FilterList reads up to the terminator.
    const char16_t* Shown;
    const char16_t* Patterns;
};

// The patterns go into a second pair of parentheses, since the file dialog takes them from the
// last pair. The entry "Config files (*.cfg)" with "*.cfg" becomes "Config files (*.cfg) (*.cfg)";
// hiding the details strips the last pair and leaves the first one visible.
QStringList FilterList(std::initializer_list<TFilter> entries) {
    QStringList filters;
    for (const TFilter& entry : entries) {
        filters.append(QString::fromUtf16(entry.Shown) + QStringLiteral(" (") +
                       QString::fromUtf16(entry.Patterns) + QStringLiteral(")"));
    }
    return filters;
}

// The settings hold paths as raw bytes in the encoding of file names, while the widgets hold
// Unicode. PathText and PathBytes are the two directions of that conversion; using one without the
// other would garble names with letters outside ASCII.
QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathBytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

// font() gives the current font read-only, so a copy is made bold and set back. Family and size
// stay those inherited from the parent.
QLabel* BoldLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QCheckBox* CheckBox(const char* name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The object name must be set here, before AddBrowseButton runs, because the name of the browse
// action is built from it.
QLineEdit* Field(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

} // namespace

// Builds the widgets once and leaves the setting values out; those arrive with the first show.
// Widgets end up with the dialog as direct or indirect Qt parent, which deletes them, so the
// destructor has nothing to do by hand.
TSetupDialog::TSetupDialog(TSettings& settings, THost& host, QWidget* parent)
    : TKeyPreviewDialog(SetupHelpTopic, parent), Settings(settings), Host(host) {
    setObjectName(QStringLiteral("SetupDialog"));
    setWindowTitle(QStringLiteral("Morvane Setup"));
    setModal(true);

    FirstRunNote = new QLabel(QStringLiteral("First start: name your Squish configuration file, "
                                             "and the SqaFix one if you use SqaFix; OK keeps "
                                             "them in mvsetup.ini."),
                              this);
    FirstRunNote->setObjectName(QStringLiteral("FirstRunNote"));
    FirstRunNote->setTextFormat(Qt::PlainText);
    FirstRunNote->hide();

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // ---- Files ----
    FilesPage = new QWidget;
    FilesPage->setObjectName(QStringLiteral("FilesPage"));
    SquishConfigLabel = BoldLabel(QStringLiteral("Squish Config"), FilesPage);
    SquishConfigLabel->setObjectName(QStringLiteral("SquishConfigLabel"));
    SquishConfigEdit = Field("SquishConfigEdit", FilesPage);
    ParmaTosserCheck = CheckBox("ParmaTosserCheck", QStringLiteral("Use ParmaTosser"), FilesPage);
    SqaFixConfigCheck = CheckBox("SqaFixConfigCheck", QStringLiteral("SqaFix Config"), FilesPage);
    // This check box also serves as the heading of the path field below it, so it gets the same
    // bold face as the labels over the other two paths.
    QFont bold = SqaFixConfigCheck->font();
    bold.setBold(true);
    SqaFixConfigCheck->setFont(bold);
    SqaFixConfigEdit = Field("SqaFixConfigEdit", FilesPage);
    ExternalEditorLabel = BoldLabel(QStringLiteral("External Editor"), FilesPage);
    ExternalEditorLabel->setObjectName(QStringLiteral("ExternalEditorLabel"));
    ExternalEditorEdit = Field("ExternalEditorEdit", FilesPage);
    SquishConfigLabel->setBuddy(SquishConfigEdit);
    ExternalEditorLabel->setBuddy(ExternalEditorEdit);

    SquishConfigBrowse = AddBrowseButton(SquishConfigEdit, ConfigFilters());
    SqaFixConfigBrowse = AddBrowseButton(SqaFixConfigEdit, ConfigFilters());
    ExternalEditorBrowse = AddBrowseButton(ExternalEditorEdit, ProgramFilters());

    auto* files = new QGridLayout(FilesPage);
    files->addWidget(SquishConfigLabel, 0, 0);
    files->addWidget(ParmaTosserCheck, 0, 1, Qt::AlignRight);
    files->addWidget(SquishConfigEdit, 1, 0, 1, 2);
    files->addWidget(SqaFixConfigCheck, 2, 0, 1, 2);
    files->addWidget(SqaFixConfigEdit, 3, 0, 1, 2);
    files->addWidget(ExternalEditorLabel, 4, 0, 1, 2);
    files->addWidget(ExternalEditorEdit, 5, 0, 1, 2);
    // Row 6 holds no widget and takes the spare height, which keeps rows 0 to 5 together at the
    // top. A new row of controls has to move this number along.
    files->setRowStretch(6, 1);
    files->setColumnStretch(0, 1);

    // ---- Windows: shown, never usable, connected to nothing ----
    WindowsPage = new QWidget;
    WindowsPage->setObjectName(QStringLiteral("WindowsPage"));
    auto* windows = new QVBoxLayout(WindowsPage);
    // One box per panel of the main window; the page is shown but not in use.
    const std::pair<const char*, QString> panels[] = {
        {"ShowStatisticsCheck", QStringLiteral("Statistics")},
        {"ShowLinksCheck", QStringLiteral("Links")},
        {"ShowReadOnlyCheck", QStringLiteral("Read only nodes")},
        {"ShowUpdateCheck", QStringLiteral("Update Nodes")},
        {"ShowSeenByCheck", QStringLiteral("Seen-By Nodes")},
        {"ShowPassiveCheck", QStringLiteral("Passive Nodes")},
    };
    for (const auto& [name, caption] : panels) {
        auto* box = new QCheckBox(caption, WindowsPage);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(true);
        windows->addWidget(box);
    }
    windows->addStretch(1);
    // Disabling the page disables the boxes inside it, so none needs its own call. Their ticks
    // come from the loop above and are neither filled from the settings nor stored.
    WindowsPage->setEnabled(false);

    // ---- Misc ----
    MiscPage = new QWidget;
    MiscPage->setObjectName(QStringLiteral("MiscPage"));
    // Child widgets inherit the page's font, so the labels, boxes and fields created on it below
    // turn bold without BoldLabel.
    QFont miscFont = MiscPage->font();
    miscFont.setBold(true);
    MiscPage->setFont(miscFont);
    ShowDefaultFlagsCheck =
        CheckBox("ShowDefaultFlagsCheck", QStringLiteral("Show Default Area Flags"), MiscPage);
    OrphansCheck = CheckBox("OrphansCheck", QStringLiteral("Recognize orphaned echoes"), MiscPage);
    ShortToFullCheck =
        CheckBox("ShortToFullCheck", QStringLiteral("Convert Short Addresses to Full"), MiscPage);
    FullToShortCheck =
        CheckBox("FullToShortCheck", QStringLiteral("Convert Full Addresses to Short"), MiscPage);
    MaxLineLengthLabel = new QLabel(QStringLiteral("Max Length of Squish Config string"), MiscPage);
    MaxLineLengthLabel->setObjectName(QStringLiteral("MaxLineLengthLabel"));
    MaxLineLengthEdit = Field("MaxLineLengthEdit", MiscPage);
    AddBackupExtensionCheck =
        CheckBox("AddBackupExtensionCheck", QStringLiteral("Add backup ext. instead of replace it"),
                 MiscPage);
    BackupExtensionLabel = new QLabel(QStringLiteral("Backup extension"), MiscPage);
    BackupExtensionLabel->setObjectName(QStringLiteral("BackupExtensionLabel"));
    BackupExtensionEdit = Field("BackupExtensionEdit", MiscPage);
    MaxLineLengthLabel->setBuddy(MaxLineLengthEdit);
    BackupExtensionLabel->setBuddy(BackupExtensionEdit);

    auto* misc = new QGridLayout(MiscPage);
    misc->addWidget(ShowDefaultFlagsCheck, 0, 0, 1, 2);
    misc->addWidget(OrphansCheck, 1, 0, 1, 2);
    misc->addWidget(ShortToFullCheck, 2, 0, 1, 2);
    misc->addWidget(FullToShortCheck, 3, 0, 1, 2);
    misc->addWidget(MaxLineLengthLabel, 4, 0);
    misc->addWidget(MaxLineLengthEdit, 4, 1);
    misc->addWidget(AddBackupExtensionCheck, 5, 0, 1, 2);
    misc->addWidget(BackupExtensionLabel, 6, 0);
    misc->addWidget(BackupExtensionEdit, 6, 1);
    misc->setRowStretch(7, 1);
    misc->setColumnStretch(0, 1);

    // The pages were created without a parent; addTab hands each one to the tab widget, which then
    // owns it.
    Pages->addTab(FilesPage, QStringLiteral("Files"));
    Pages->addTab(WindowsPage, QStringLiteral("Windows"));
    Pages->addTab(MiscPage, QStringLiteral("Misc"));
    Pages->setCurrentIndex(0);

    // ---- buttons ----
    OkButton = NewDialogButton(TDialogButton::Ok, this);
    SetEnterButton(OkButton);
    CancelButton = NewDialogButton(TDialogButton::Cancel, this);
    // OK leads to AcceptSettings and not straight to accept(), so a refused file name can keep the
    // dialog open.
    connect(OkButton, &QPushButton::clicked, this, &TSetupDialog::AcceptSettings);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    SettingsFileLabel = new QLabel(this);
    SettingsFileLabel->setObjectName(QStringLiteral("SettingsFileLabel"));
    SettingsFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SettingsFileLabel->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FirstRunNote);
    layout->addWidget(Pages);
    layout->addWidget(SettingsFileLabel);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // The clicked signal comes from the operator's action, not from setChecked. With toggled
    // instead, FillFromSettings clearing the ParmaTosser box would run ParmaTosserToggled, which
    // unticks SqaFix and so loses the value just loaded.
    connect(ParmaTosserCheck, &QCheckBox::clicked, this, &TSetupDialog::ParmaTosserToggled);
    connect(SqaFixConfigCheck, &QCheckBox::clicked, this, &TSetupDialog::SqaFixConfigToggled);
    // The SqaFix box starts unticked, so the field starts disabled to match until the first fill.
    SetSqaFixFieldEnabled(false);
}

TSetupDialog::~TSetupDialog() = default;

// Keep the order of the entries here and in ProgramFilters: Browse preselects the one at index 1.
QStringList TSetupDialog::ConfigFilters() {
    return FilterList({{u"Все файлы (*.*)", u"*"}, {u"Config files (*.cfg)", u"*.cfg"}});
}

QStringList TSetupDialog::ProgramFilters() {
    return FilterList({{u"Все файлы (*.*)", u"*"}, {u"Exec files (*.exe)", u"*.exe"}});
}

void TSetupDialog::ShowSettingsFile(const QString& file) {
    SettingsFileLabel->setText(QStringLiteral("Settings file: ") + file);
}

// Overwrites whatever the controls hold. The SqaFix box and path are loaded first because the
// ParmaTosser branch below then overrides or follows them.
void TSetupDialog::FillFromSettings() {
    const Tconfig& config = Settings.Config;
    SquishConfigEdit->setText(PathText(config.SquishConfig));
    SqaFixConfigCheck->setChecked(Settings.SqaFixPresent);
    // The field always shows the path the settings hold, in use or not: a path kept while
    // SqaFix is switched off is stored again on OK, not lost to a stale field.
    SqaFixConfigEdit->setText(PathText(config.SqaFixConfig));
    ParmaTosserCheck->setChecked(config.ParmaTosserCompatible);
    // In ParmaTosser mode the SqaFix box is ticked and locked and its path emptied, whatever was
    // loaded above. Otherwise the box is free and the field follows its loaded state.
    if (ParmaTosserCheck->isChecked()) {
        SqaFixConfigCheck->setChecked(true);
        SqaFixConfigCheck->setEnabled(false);
        SqaFixConfigEdit->clear();
        SetSqaFixFieldEnabled(false);
    } else {
        SqaFixConfigCheck->setEnabled(true);
        SetSqaFixFieldEnabled(SqaFixConfigCheck->isChecked());
    }
    ExternalEditorEdit->setText(PathText(config.ExternalEditor));
    ShowDefaultFlagsCheck->setChecked(config.ConvertDefaultAreaFlags);
    OrphansCheck->setChecked(config.CalculateOrphanedEchoes);
    ShortToFullCheck->setChecked(config.ConvertShortAddressesToFull);
    FullToShortCheck->setChecked(config.ConvertFullAddressesToShort);
    MaxLineLengthEdit->setText(QString::number(config.SquishConfigMaxStringLength));
    AddBackupExtensionCheck->setChecked(config.AddBackupExtension);
    // The extension is converted like a path, and AcceptSettings turns it back the same way.
    BackupExtensionEdit->setText(PathText(config.BackupExtension));
}

// Called after the box has changed, so isChecked() is the new state. Ticking empties the SqaFix
// path, and clearing does not bring it back: with "sqafix.cfg" in use, a tick followed by a clear
// leaves SqaFix unticked and the field empty. Cancel still leaves the stored path as it was.
void TSetupDialog::ParmaTosserToggled() {
    if (ParmaTosserCheck->isChecked()) {
        SqaFixConfigCheck->setChecked(true);
        SqaFixConfigCheck->setEnabled(false);
        SqaFixConfigEdit->clear();
        SetSqaFixFieldEnabled(false);
    } else {
        SqaFixConfigCheck->setEnabled(true);
        SqaFixConfigCheck->setChecked(false);
        // setChecked sends no clicked signal, so the field's state has to be updated by a direct
        // call.
        SqaFixConfigToggled();
    }
}

// Only the field's state changes here, not its text, so clearing the box and ticking it again
// keeps the typed path.
void TSetupDialog::SqaFixConfigToggled() {
    SetSqaFixFieldEnabled(SqaFixConfigCheck->isChecked());
}

void TSetupDialog::SetFirstRun(bool firstRun) {
    FirstRunNote->setVisible(firstRun);
    // What the first run needs first: the Squish path, ready for typing.
    if (firstRun) {
        // The page comes to the front before the focus is set, since a field on a hidden page
        // cannot be typed into.
        Pages->setCurrentWidget(FilesPage);
        SquishConfigEdit->setFocus(Qt::OtherFocusReason);
    }
}

// The tests run from general to specific, so each message fits its case: an empty name first, then
// a missing file, then something that is no file, then one without read permission. With
// "squish.cfg" typed while the working folder is /bbs, the message adds " (/bbs/squish.cfg)"; an
// absolute path gets no such addition.
bool TSetupDialog::ConfigFileReadable(QLineEdit* field, const QString& what) {
    const QString path = field->text();
    const QFileInfo file(path);
    // A relative name is read from the working folder: the message says where that is.
    const QString where = path.isEmpty() || file.isAbsolute()
                              ? QString()
                              : QStringLiteral(" (%1)").arg(file.absoluteFilePath());
    QString problem;
    if (path.isEmpty()) {
        problem =
            QStringLiteral("No %1 file is named. Name it on the Files page, or Cancel.").arg(what);
    } else if (!file.exists()) {
        // The three texts go in through one arg() call, which replaces them in a single pass. With
        // chained calls, a path containing "%2" would itself be taken for a placeholder.
        problem = QStringLiteral("%1 \"%2\"%3 does not exist. Name an existing file, or Cancel.")
                      .arg(what, path, where);
    } else if (!file.isFile()) {
        problem = QStringLiteral("%1 \"%2\"%3 is a folder, not a file.").arg(what, path, where);
    } else if (!file.isReadable()) {
        problem =
            QStringLiteral("%1 \"%2\"%3 cannot be read: no permission.").arg(what, path, where);
    } else {
        return true;
    }
    Host.ShowError(problem.toStdString());
    Pages->setCurrentWidget(FilesPage);
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
    return false;
}

void TSetupDialog::AcceptSettings() {
    // Both configurations are read as soon as the dialog closes: a file that cannot be read
    // would end the program there. Nothing is stored while one is refused.
    if (!ConfigFileReadable(SquishConfigEdit, QStringLiteral("Squish configuration"))) {
        return;
    }
    // In ParmaTosser mode the SqaFix box is ticked but its field is empty, so checking the path
    // there would refuse every OK. The && order also means no message appears for a path that is
    // not in use.
    if (SqaFixConfigCheck->isChecked() && !ParmaTosserCheck->isChecked() &&
        !ConfigFileReadable(SqaFixConfigEdit, QStringLiteral("SqaFix configuration"))) {
        return;
    }
    // A reference, so each assignment below changes the program's settings at once. Both checks
    // must therefore stay above it.
    Tconfig& config = Settings.Config;
    config.SquishConfig = PathBytes(SquishConfigEdit->text());
    config.SqaFixConfig = PathBytes(SqaFixConfigEdit->text());
    config.ParmaTosserCompatible = ParmaTosserCheck->isChecked();
    config.ExternalEditor = PathBytes(ExternalEditorEdit->text());
    config.ConvertDefaultAreaFlags = ShowDefaultFlagsCheck->isChecked();
    config.CalculateOrphanedEchoes = OrphansCheck->isChecked();
    config.ConvertShortAddressesToFull = ShortToFullCheck->isChecked();
    config.ConvertFullAddressesToShort = FullToShortCheck->isChecked();
    Settings.SqaFixPresent = SqaFixConfigCheck->isChecked();

    // A length that is no number is reported and stops the storing here: the length, the
    // backup flag and the backup extension keep their values. The dialog still closes as
    // confirmed, with everything before them stored.
    const std::string length = MaxLineLengthEdit->text().toStdString();
    int32_t value = 0;
    if (StrToInt32(length, value)) {
        config.SquishConfigMaxStringLength = value;
        config.AddBackupExtension = AddBackupExtensionCheck->isChecked();
        config.BackupExtension = PathBytes(BackupExtensionEdit->text());
    } else {
        Host.ShowError(InvalidIntegerMessage(length));
    }
    accept();
}

// The colour is set for all palette groups, the disabled one included, so it must be set again on
// each change in either direction. The browse button sits inside the field and is disabled along
// with it.
void TSetupDialog::SetSqaFixFieldEnabled(bool enabled) {
    SqaFixConfigEdit->setEnabled(enabled);
    QPalette palette = SqaFixConfigEdit->palette();
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(192, 192, 192));
    SqaFixConfigEdit->setPalette(palette);
}

QAction* TSetupDialog::AddBrowseButton(QLineEdit* field, const QStringList& filters) {
    QAction* browse = field->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                       QLineEdit::TrailingPosition);
    browse->setObjectName(field->objectName() + QStringLiteral("Browse"));
    browse->setToolTip(QStringLiteral("Browse..."));
    // The filters are copied into the lambda because the caller's list is a temporary that is gone
    // by the time of a click. Passing this as context ends the connection with the dialog.
    connect(browse, &QAction::triggered, this, [this, field, filters] { Browse(field, filters); });
    return browse;
}

// Changes only the text of the field, and only when a file was chosen; the settings wait for
// AcceptSettings.
void TSetupDialog::Browse(QLineEdit* field, const QStringList& filters) {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    // The program's own dialog: the same on every desktop, and it keeps the filter texts.
    // Read-only: no file can be renamed or deleted from here.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    // value(1) gives an empty string when the list has no second entry, where indexing would be
    // out of range.
    dialog.selectNameFilter(filters.value(1));

    // Opens where the field's file is, else in the working directory; the working directory
    // itself is never changed (the settings and scheme files are found relative to it).
    const QFileInfo current(field->text());
    // For "/bbs/squish.cfg", an existing file opens /bbs with the file selected; a missing one
    // opens /bbs with nothing selected; if /bbs is missing too, the working directory is used. A
    // field that names a folder takes the second case and opens that folder's parent.
    if (!field->text().isEmpty() && current.isFile()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.absoluteFilePath());
    } else if (!field->text().isEmpty() && current.absoluteDir().exists()) {
        dialog.setDirectory(current.absolutePath());
    } else {
        dialog.setDirectory(QDir::currentPath());
    }

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // The file dialog returns forward slashes on every platform; on Windows this turns them
        // into backslashes.
        field->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    }
}

void TSetupDialog::showEvent(QShowEvent* event) {
    // Each opening refills the dialog; a window-system show (the dialog coming back from
    // being minimised) keeps what the operator has typed.
    if (!event->spontaneous()) {
        // Text typed before a Cancel is still in the widgets when the same dialog is opened again,
        // and this refill replaces it with the stored values.
        FillFromSettings();
    }
    TKeyPreviewDialog::showEvent(event);
}
