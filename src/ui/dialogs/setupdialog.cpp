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

namespace {

constexpr int HelpTopic = 10;

// One entry of a file dialog's filter list: the text the operator sees and the patterns it
// stands for. The file dialog is told to hide the patterns, so that the Windows-style "*.*"
// can stay in the text while "*" shows every file, dots or not.
struct TFilter {
    const char16_t* Shown;
    const char16_t* Patterns;
};

QStringList FilterList(std::initializer_list<TFilter> entries) {
    QStringList filters;
    for (const TFilter& entry : entries) {
        filters.append(QString::fromUtf16(entry.Shown) + QStringLiteral(" (") +
                       QString::fromUtf16(entry.Patterns) + QStringLiteral(")"));
    }
    return filters;
}

QString PathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathBytes(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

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

QLineEdit* Field(const char* name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

} // namespace

TFSetup::TFSetup(TSettings& settings, THost& host, QWidget* parent)
    : QDialog(parent), Settings(settings), Host(host) {
    setObjectName(QStringLiteral("FSetup"));
    setWindowTitle(QStringLiteral("Morvane Setup"));
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // ---- Files ----
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    Label1 = BoldLabel(QStringLiteral("Squish Config"), TabSheet1);
    Label1->setObjectName(QStringLiteral("Label1"));
    ESqshCfg = Field("ESqshCfg", TabSheet1);
    CPTComp = CheckBox("CPTComp", QStringLiteral("Use ParmaTosser"), TabSheet1);
    CSFCfg = CheckBox("CSFCfg", QStringLiteral("SqaFix Config"), TabSheet1);
    QFont bold = CSFCfg->font();
    bold.setBold(true);
    CSFCfg->setFont(bold);
    ESFCfg = Field("ESFCfg", TabSheet1);
    Label2 = BoldLabel(QStringLiteral("External Editor"), TabSheet1);
    Label2->setObjectName(QStringLiteral("Label2"));
    EExtEdit = Field("EExtEdit", TabSheet1);
    Label1->setBuddy(ESqshCfg);
    Label2->setBuddy(EExtEdit);

    ESqshCfgBrowse = AddBrowseButton(ESqshCfg, ConfigFilters());
    ESFCfgBrowse = AddBrowseButton(ESFCfg, ConfigFilters());
    EExtEditBrowse = AddBrowseButton(EExtEdit, ProgramFilters());

    auto* files = new QGridLayout(TabSheet1);
    files->addWidget(Label1, 0, 0);
    files->addWidget(CPTComp, 0, 1, Qt::AlignRight);
    files->addWidget(ESqshCfg, 1, 0, 1, 2);
    files->addWidget(CSFCfg, 2, 0, 1, 2);
    files->addWidget(ESFCfg, 3, 0, 1, 2);
    files->addWidget(Label2, 4, 0, 1, 2);
    files->addWidget(EExtEdit, 5, 0, 1, 2);
    files->setRowStretch(6, 1);
    files->setColumnStretch(0, 1);

    // ---- Windows: shown, never usable, connected to nothing ----
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* windows = new QVBoxLayout(TabSheet2);
    int index = 1;
    for (const QString& caption :
         {QStringLiteral("Statistic"), QStringLiteral("Lniks"), QStringLiteral("Read only nodes"),
          QStringLiteral("Update Nodes"), QStringLiteral("Seen-By Nodes"),
          QStringLiteral("Passive Nodes")}) {
        auto* box = new QCheckBox(caption, TabSheet2);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(index++));
        box->setChecked(true);
        windows->addWidget(box);
    }
    windows->addStretch(1);
    TabSheet2->setEnabled(false);

    // ---- Misc ----
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    QFont miscFont = TabSheet3->font();
    miscFont.setBold(true);
    TabSheet3->setFont(miscFont);
    CheckBox7 = CheckBox("CheckBox7", QStringLiteral("Show Default Area Flags"), TabSheet3);
    CheckBox8 = CheckBox("CheckBox8", QStringLiteral("Recognize orphaned echoes"), TabSheet3);
    CheckBox9 = CheckBox("CheckBox9", QStringLiteral("Convert Short Addresses to Full"), TabSheet3);
    CheckBox10 =
        CheckBox("CheckBox10", QStringLiteral("Convert Full Addresses to Short"), TabSheet3);
    Label3 = new QLabel(QStringLiteral("Max Length of Squish Config string"), TabSheet3);
    Label3->setObjectName(QStringLiteral("Label3"));
    EML = Field("EML", TabSheet3);
    CheckBox11 =
        CheckBox("CheckBox11", QStringLiteral("Add backup ext. instead of replace it"), TabSheet3);
    Label4 = new QLabel(QStringLiteral("Backup extension"), TabSheet3);
    Label4->setObjectName(QStringLiteral("Label4"));
    EBakExt = Field("EBakExt", TabSheet3);
    Label3->setBuddy(EML);
    Label4->setBuddy(EBakExt);

    auto* misc = new QGridLayout(TabSheet3);
    misc->addWidget(CheckBox7, 0, 0, 1, 2);
    misc->addWidget(CheckBox8, 1, 0, 1, 2);
    misc->addWidget(CheckBox9, 2, 0, 1, 2);
    misc->addWidget(CheckBox10, 3, 0, 1, 2);
    misc->addWidget(Label3, 4, 0);
    misc->addWidget(EML, 4, 1);
    misc->addWidget(CheckBox11, 5, 0, 1, 2);
    misc->addWidget(Label4, 6, 0);
    misc->addWidget(EBakExt, 6, 1);
    misc->setRowStretch(7, 1);
    misc->setColumnStretch(0, 1);

    PageControl1->addTab(TabSheet1, QStringLiteral("Files"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Windows"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Misc"));
    PageControl1->setCurrentIndex(0);

    // ---- buttons ----
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                              QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                              QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter is the key preview's (it always means OK); a focused button takes only Space.
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TFSetup::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    connect(CPTComp, &QCheckBox::clicked, this, &TFSetup::CPTCompClick);
    connect(CSFCfg, &QCheckBox::clicked, this, &TFSetup::CSFCfgClick);
    SetSqaFixFieldEnabled(false);
}

TFSetup::~TFSetup() = default;

QStringList TFSetup::ConfigFilters() {
    return FilterList({{u"Все файлы (*.*)", u"*"}, {u"Config files (*.cfg)", u"*.cfg"}});
}

QStringList TFSetup::ProgramFilters() {
    return FilterList({{u"Все файлы (*.*)", u"*"}, {u"Exec files (*.exe)", u"*.exe"}});
}

void TFSetup::FormCreate() {
    const Tconfig& config = Settings.Config;
    ESqshCfg->setText(PathText(config.SquishConfig));
    CSFCfg->setChecked(Settings.SqaFixPresent);
    // The field always shows the path the settings hold, in use or not: a path kept while
    // SqaFix is switched off is stored again on OK, not lost to a stale field.
    ESFCfg->setText(PathText(config.SqaFixConfig));
    CPTComp->setChecked(config.ParmaTosserCompatible);
    if (CPTComp->isChecked()) {
        CSFCfg->setChecked(true);
        CSFCfg->setEnabled(false);
        ESFCfg->clear();
        SetSqaFixFieldEnabled(false);
    } else {
        CSFCfg->setEnabled(true);
        SetSqaFixFieldEnabled(CSFCfg->isChecked());
    }
    EExtEdit->setText(PathText(config.ExternalEditor));
    CheckBox7->setChecked(config.ConvertDefaultAreaFlags);
    CheckBox8->setChecked(config.CalculateOrphanedEchoes);
    CheckBox9->setChecked(config.ConvertShortAddressesToFull);
    CheckBox10->setChecked(config.ConvertFullAddressesToShort);
    EML->setText(QString::number(config.SquishConfigMaxStringLength));
    CheckBox11->setChecked(config.AddBackupExtension);
    EBakExt->setText(PathText(config.BackupExtension));
}

void TFSetup::CPTCompClick() {
    if (CPTComp->isChecked()) {
        CSFCfg->setChecked(true);
        CSFCfg->setEnabled(false);
        ESFCfg->clear();
        SetSqaFixFieldEnabled(false);
    } else {
        CSFCfg->setEnabled(true);
        CSFCfg->setChecked(false);
        CSFCfgClick();
    }
}

void TFSetup::CSFCfgClick() {
    SetSqaFixFieldEnabled(CSFCfg->isChecked());
}

void TFSetup::BitBtn1Click() {
    Tconfig& config = Settings.Config;
    config.SquishConfig = PathBytes(ESqshCfg->text());
    config.SqaFixConfig = PathBytes(ESFCfg->text());
    config.ParmaTosserCompatible = CPTComp->isChecked();
    config.ExternalEditor = PathBytes(EExtEdit->text());
    config.ConvertDefaultAreaFlags = CheckBox7->isChecked();
    config.CalculateOrphanedEchoes = CheckBox8->isChecked();
    config.ConvertShortAddressesToFull = CheckBox9->isChecked();
    config.ConvertFullAddressesToShort = CheckBox10->isChecked();
    Settings.SqaFixPresent = CSFCfg->isChecked();

    // A length that is no number is reported and stops the storing here: the length, the
    // backup flag and the backup extension keep their values. The dialog still closes as
    // confirmed, with everything before them stored.
    const std::string length = EML->text().toStdString();
    int32_t value = 0;
    if (StrToInt32(length, value)) {
        config.SquishConfigMaxStringLength = value;
        config.AddBackupExtension = CheckBox11->isChecked();
        config.BackupExtension = PathBytes(EBakExt->text());
    } else {
        Host.ShowError(InvalidIntegerMessage(length));
    }
    accept();
}

void TFSetup::SetSqaFixFieldEnabled(bool enabled) {
    ESFCfg->setEnabled(enabled);
    QPalette palette = ESFCfg->palette();
    palette.setColor(QPalette::Base, enabled ? QColor(Qt::white) : QColor(192, 192, 192));
    ESFCfg->setPalette(palette);
}

QAction* TFSetup::AddBrowseButton(QLineEdit* field, const QStringList& filters) {
    QAction* browse = field->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                       QLineEdit::TrailingPosition);
    browse->setObjectName(field->objectName() + QStringLiteral("Browse"));
    browse->setToolTip(QStringLiteral("Browse..."));
    connect(browse, &QAction::triggered, this, [this, field, filters] { Browse(field, filters); });
    return browse;
}

void TFSetup::Browse(QLineEdit* field, const QStringList& filters) {
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    // The program's own dialog: the same on every desktop, and it keeps the filter texts.
    // Read-only: no file can be renamed or deleted from here.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::ReadOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(1));

    // Opens where the field's file is, else in the working directory; the working directory
    // itself is never changed (the settings and scheme files are found relative to it).
    const QFileInfo current(field->text());
    if (!field->text().isEmpty() && current.isFile()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.absoluteFilePath());
    } else if (!field->text().isEmpty() && current.absoluteDir().exists()) {
        dialog.setDirectory(current.absolutePath());
    } else {
        dialog.setDirectory(QDir::currentPath());
    }

    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        field->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    }
}

void TFSetup::showEvent(QShowEvent* event) {
    // Each opening refills the dialog; a window-system show (the dialog coming back from
    // being minimised) keeps what the operator has typed.
    if (!event->spontaneous()) {
        FormCreate();
    }
    if (!Previewing) {
        qApp->installEventFilter(this);
        Previewing = true;
    }
    QDialog::showEvent(event);
}

void TFSetup::hideEvent(QHideEvent* event) {
    if (Previewing && !event->spontaneous()) {
        qApp->removeEventFilter(this);
        Previewing = false;
    }
    QDialog::hideEvent(event);
}

bool TFSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this &&
            FormKeyDown(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TFSetup::FormKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BitBtn1->click();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        emit HelpRequested(HelpTopic);
        return true;
    default:
        return false;
    }
}
