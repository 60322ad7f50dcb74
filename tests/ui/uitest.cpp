/*
 * Gives window tests an isolated place to run and ways to drive modal dialogs. The working folder
 * and XDG_CONFIG_HOME are state of the whole process, so work folders whose lifetimes overlap must
 * end in reverse order of creation. A started program first fills its folder from a fixture, then
 * starts, closes the splash and takes the focus. A test that expects a dialog arms the modal
 * helper before the call that opens it, because that call blocks.
 */
#include "uitest.h"

#include "ui/areagrid.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/smallwindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <optional>

TWorkDir::TWorkDir()
    : OldDir(QDir::currentPath()), OldConfigHome(qgetenv("XDG_CONFIG_HOME")),
      HadConfigHome(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    QVERIFY2(Dir.isValid() && ConfigHome.isValid(), "no temporary folder");
    QDir::setCurrent(Dir.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ConfigHome.path()));
}

TWorkDir::~TWorkDir() {
    QDir::setCurrent(OldDir);
    // An unset variable and an empty one both read as an empty array, so the flag decides between
    // restoring and unsetting.
    if (HadConfigHome) {
        qputenv("XDG_CONFIG_HOME", OldConfigHome);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

void TWorkDir::CopyFixture(const QString& fixture) {
    const QDir from(QStringLiteral(MORVANE_UI_TEST_DATA "/") + fixture);
    QVERIFY2(from.exists(), qPrintable(from.path()));
    for (const QString& name : from.entryList(QDir::Files)) {
        QFile::copy(from.filePath(name), Path(name));
        // A copy takes over the permissions of its source, so a read-only fixture would otherwise
        // give a file the program could not save.
        QFile(Path(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
}

void TWorkDir::Write(const QString& name, const QByteArray& bytes) {
    QFile file(Path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TWorkDir::Read(const QString& name) const {
    QFile file(Path(name));
    // A file that cannot be opened reads as empty, just like an empty file; Exists tells a missing
    // one apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TWorkDir::Exists(const QString& name) const {
    return QFileInfo::exists(Path(name));
}

QString TWorkDir::Path(const QString& name) const {
    return Dir.filePath(name);
}

QString TWorkDir::UserPath(const QString& name) const {
    return ConfigHome.filePath(QStringLiteral("morvane/") + name);
}

TArea& AddArea(Datas& d, const std::string& name, uint8_t type,
               std::initializer_list<const char*> links) {
    TArea* area = NewArea(d);
    area->Name = name;
    area->AreaType = type;
    area->Flags.Aka = "2:5020/1000";
    for (const char* link : links) {
        area->Links.emplace_back(link);
    }
    d.ViewList.push_back(area);
    return *area;
}

int CountPixels(const QImage& image, const QRect& rect, const QColor& colour, int tolerance) {
    int count = 0;
    // Clipping keeps pixelColor inside the image. With no overlap, bottom is less than top and the
    // count stays 0.
    const QRect r = rect & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // With red 200 and tolerance 40, reds from 160 to 240 pass; green and blue must pass
            // as well.
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

void ResetBoxes() {
    TMessageBox::SetScripted(true);
    TMessageBox::Reset();
}

void WhenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act = std::move(act)] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopping first keeps act from being run again if it spins an event loop. The
            // deferred deletion keeps the lambda, and act inside it, alive during the call.
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

TStartedProgram::TStartedProgram(const QString& fixture) {
    Dir.CopyFixture(fixture);
    QCOMPARE(Program.Start(), std::nullopt);
    if (auto* about = Window()->findChild<TAboutBox*>()) {
        about->close();
    }
    Reactivate();
}

TStartedProgram::~TStartedProgram() {
    for (auto& area : Program.Data().AreaList) {
        area->Changed = 0;
    }
}

void TStartedProgram::Reactivate() {
    Window()->activateWindow();
    // Activation may arrive later through the event loop, so this waits for it before giving the
    // grid the focus.
    QTRY_VERIFY(QApplication::activeWindow() == Window());
    Window()->AreaGrid->setFocus();
}
