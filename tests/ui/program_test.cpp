// The program's command line, the settings file it looks up and the scheme files beside it,
// and the icon of its windows.
#include "uitest.h"

#include "ui/areagrid.h"
#include "ui/dialogs/setupdialog.h"
#include "ui/mainwindow.h"
#include "ui/messagebox.h"
#include "ui/program.h"
#include "ui/smallwindows.h"

#include "schemes/schemes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A file that cannot be opened reads as empty bytes, just like an empty one, so a check that looks
// for text in the result fails on a missing file without a separate test for its existence.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here returns from this helper only. The test is marked as failed, but the
// calling test function goes on with its next line.
void WriteFile(const QString& path, const QByteArray& bytes) {
    // QFile creates no folders, so the parent is made first, "other" for other/my.ini. mkpath also
    // succeeds when the folder is already there, so several files can be written into the same
    // one.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray Fixture(const QString& name) {
    // The folder macro has to be a string literal, since it is joined to "/node/" at compile time.
    // The bytes come back unconverted, ready for WriteFile().
    return ReadFile(QStringLiteral(MORVANE_UI_TEST_DATA "/node/") + name);
}

// Settings naming the node's configurations of the working folder by their full paths.
QByteArray SettingsNaming(const TWorkDir& dir) {
    // With full paths the same text works from whichever folder a test puts the settings file in.
    // encodeName gives the paths in the file system's encoding, as the settings are bytes and not
    // a QString.
    return "[Files]\r\nSquishConfig=" + QFile::encodeName(dir.Path(QStringLiteral("squish.cfg"))) +
           "\r\nSqaFixPresent=1\r\nSqaFixConfig=" +
           QFile::encodeName(dir.Path(QStringLiteral("sqafix.cfg"))) + "\r\n";
}

// A working folder with the node's configurations, and scheme files of its own that show one
// column sorted by nothing: a window that shows seven columns read other scheme files.
void PrepareNodeWithoutSettings(TWorkDir& dir) {
    dir.CopyFixture(QStringLiteral("node"));
    // The fixture brings a settings file of its own. It has to go, because a file in the working
    // folder is taken before the one in the user folder, and the tests would then never reach the
    // file they mean to read.
    QVERIFY(QFile::remove(dir.Path(QStringLiteral("mvsetup.ini"))));
    dir.Write(QStringLiteral("DrawOrd.ini"), "[Scheme] \"One\" Default\r\nName\r\n");
}

// The first-run Setup confirmed with the node's Squish configuration (an empty path is refused).
void ConfirmWithTheNodesSquishConfig(QWidget* modal) {
    // With any other modal window the cast gives null, and QVERIFY returns before the pointer is
    // used.
    auto* setup = qobject_cast<TSetupDialog*>(modal);
    QVERIFY(setup);
    // The name is relative, and it also serves when the settings file is to be written to another
    // folder that holds no squish.cfg.
    setup->SquishConfigEdit->setText(QStringLiteral("squish.cfg"));
    setup->OkButton->click();
}

} // namespace

// Apart from CommandLine, every test puts files into a TWorkDir, runs TProgram::Start() over them
// and then looks at the windows, message boxes and files that result. Start() gives nullopt when
// the program is up and an exit code when start-up has ended. Whatever a test expects to answer, a
// modal window or a box, has to be arranged before the call that opens it.
class TProgramTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // table. The boxes are recorded through static functions of TMessageBox, so without this the
    // boxes of one test would count in the next.
    void init() { ResetBoxes(); }
    void cleanup() {
        QCOMPARE(TMessageBox::Unanswered(), 0);
        // A modal window may need the event loop to finish closing, so the check is repeated for a
        // while, by default up to five seconds, before it fails.
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Each row is one call of ParseProgramArguments. With strict set, unknown words are errors
    // with exit code 1; without it, as before Qt has taken its own words out, they are passed
    // over.
    void CommandLine_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<int>("exitCode"); // -1: the program runs
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("settings"); // "-": none given
        const QString usage = QStringLiteral("Usage: morvane [--settings FILE]");
        QTest::newRow("nothing: the settings are looked up")
            << QStringList() << true << -1 << QString() << QStringLiteral("-");
        QTest::newRow("--settings FILE")
            << QStringList({QStringLiteral("--settings"), QStringLiteral("/srv/a.ini")}) << true
            << -1 << QString() << QStringLiteral("/srv/a.ini");
        QTest::newRow("--settings=FILE") << QStringList(QStringLiteral("--settings=b.ini")) << true
                                         << -1 << QString() << QStringLiteral("b.ini");
        // In rows that end with an exit code of 0 or 1 the settings column is not compared, so the
        // "-" only fills the place.
        QTest::newRow("--help") << QStringList(QStringLiteral("--help")) << true << 0 << usage
                                << QStringLiteral("-");
        // "a" is taken as the file of --settings, and the -h after it still ends the program with
        // the usage text.
        QTest::newRow("-h after a setting")
            << QStringList(
                   {QStringLiteral("--settings"), QStringLiteral("a"), QStringLiteral("-h")})
            << true << 0 << usage << QStringLiteral("-");
        QTest::newRow("--version")
            << QStringList(QStringLiteral("--version")) << true << 0
            << QStringLiteral("morvane " MORVANE_VERSION "\n") << QStringLiteral("-");
        // Help has to be found although two words the parser does not know come before it.
        // "fusion" is no option at all; with strict set such a stray word would be an error.
        QTest::newRow("before Qt: help behind a word of Qt's")
            << QStringList(
                   {QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("--help")})
            << false << 0 << usage << QStringLiteral("-");
        QTest::newRow("before Qt: words of Qt's are passed over")
            << QStringList({QStringLiteral("-style"), QStringLiteral("fusion")}) << false << -1
            << QString() << QStringLiteral("-");
        // --settings takes the next word as it stands, so this row runs the program and shows no
        // help.
        QTest::newRow("a file named like an option is a file")
            << QStringList({QStringLiteral("--settings"), QStringLiteral("--help")}) << true << -1
            << QString() << QStringLiteral("--help");
        QTest::newRow("an unknown option")
            << QStringList(QStringLiteral("--bogus")) << true << 1
            << QStringLiteral("morvane: unknown option '--bogus'\nTry 'morvane --help'.\n")
            << QStringLiteral("-");
        QTest::newRow("a stray word")
            << QStringList(QStringLiteral("squish.cfg")) << true << 1
            << QStringLiteral("morvane: unexpected argument 'squish.cfg'\nTry 'morvane --help'.\n")
            << QStringLiteral("-");
        QTest::newRow("--settings without its file")
            << QStringList(QStringLiteral("--settings")) << true << 1
            << QStringLiteral("morvane: --settings needs a file name\nTry 'morvane --help'.\n")
            << QStringLiteral("-");
        // The form with "=" does have a value here, an empty one, and so gets a message other than
        // the one for a missing word.
        QTest::newRow("an empty file name")
            << QStringList(QStringLiteral("--settings=")) << true << 1
            << QStringLiteral("morvane: --settings: the file name is empty\n"
                              "Try 'morvane --help'.\n")
            << QStringLiteral("-");
        // A second file is refused, so neither the first nor the last one wins silently, even
        // though both are valid on their own.
        QTest::newRow("two settings files")
            << QStringList({QStringLiteral("--settings=a"), QStringLiteral("--settings=b")}) << true
            << 1
            << QStringLiteral("morvane: --settings is given more than once\n"
                              "Try 'morvane --help'.\n")
            << QStringLiteral("-");
    }
    void CommandLine() {
        QFETCH(QStringList, args);
        QFETCH(bool, strict);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, settings);
        std::vector<std::string> words;
        for (const QString& a : args) {
            words.push_back(a.toStdString());
        }
        const TCommandLine line = ParseProgramArguments(words, strict);
        // An absent exit code means that the program runs. It is turned into -1, which lets the
        // table hold a plain int: no code compares as -1, help as 0, an error as 1.
        QCOMPARE(line.ExitCode.value_or(-1), exitCode);
        // The table holds just the beginning of the usage text, so help is compared by its start.
        // Other output is compared whole, line ends included, and has to be empty when the program
        // runs.
        if (exitCode == 0 && output.startsWith(QStringLiteral("Usage"))) {
            QVERIFY(QString::fromStdString(line.Output).startsWith(output));
            QVERIFY(
                QString::fromStdString(line.Output).contains(QStringLiteral("--settings FILE")));
        } else {
            QCOMPARE(QString::fromStdString(line.Output), output);
        }
        // The settings file matters only when the program goes on. An absent one is written as
        // "-", which keeps it apart from a given name such as "--help".
        if (exitCode == -1) {
            QCOMPARE(line.Options.SettingsFile ? QString::fromStdString(*line.Options.SettingsFile)
                                               : QStringLiteral("-"),
                     settings);
        }
    }

    // The working folder has no settings file here, so the lookup goes on to the user folder.
    // Scheme files lie in both folders, and the test shows which of them are read.
    void TheUserFolderGivesTheSettingsAndTheSchemesBesideThem() {
        TWorkDir dir;
        PrepareNodeWithoutSettings(dir);
        WriteFile(dir.UserPath(QStringLiteral("mvsetup.ini")), SettingsNaming(dir));
        WriteFile(dir.UserPath(QStringLiteral("DrawOrd.ini")),
                  Fixture(QStringLiteral("DrawOrd.ini")));
        WriteFile(dir.UserPath(QStringLiteral("SortOrd.ini")),
                  Fixture(QStringLiteral("SortOrd.ini")));
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        TMainWindow* window = program.MainWindow();
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Morvane - ") + dir.UserPath(QStringLiteral("mvsetup.ini")));
        // Seven columns come from the user folder's DrawOrd.ini; the one in the working folder
        // would give a single column.
        QCOMPARE(window->AreaGrid->Model()->columnCount(), 7);
        QCOMPARE(window->AreaGrid->Model()->rowCount(), 5);
        QVERIFY(TMessageBox::Shown().isEmpty());
        // Start-up must not write a settings file into the working folder, where the next start
        // would find it first.
        QVERIFY(!dir.Exists(QStringLiteral("mvsetup.ini")));
    }

    void TheWorkingFolderFileComesBeforeTheUserFolder() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        // Settings that would end the start-up, were they read.
        WriteFile(dir.UserPath(QStringLiteral("mvsetup.ini")),
                  "[Files]\r\nSquishConfig=nowhere.cfg\r\n");
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        // The title names the file that was read, which tells the two candidates apart.
        QCOMPARE(program.MainWindow()->windowTitle(),
                 QStringLiteral("Morvane - ") + dir.Path(QStringLiteral("mvsetup.ini")));
        QCOMPARE(program.MainWindow()->AreaGrid->Model()->rowCount(), 5);
        QVERIFY(TMessageBox::Shown().isEmpty());
    }

    // Three places compete here: the given file's folder, the working folder with its one-column
    // scheme, and the user folder with settings that name a missing configuration. The title, the
    // seven columns and the absence of boxes together show that the first was used.
    void AGivenSettingsFileIsReadWithTheSchemesBesideIt() {
        TWorkDir dir;
        PrepareNodeWithoutSettings(dir);
        const QString given = dir.Path(QStringLiteral("other/my.ini"));
        WriteFile(given, SettingsNaming(dir));
        WriteFile(dir.Path(QStringLiteral("other/DrawOrd.ini")),
                  Fixture(QStringLiteral("DrawOrd.ini")));
        WriteFile(dir.Path(QStringLiteral("other/SortOrd.ini")),
                  Fixture(QStringLiteral("SortOrd.ini")));
        // The user folder's settings are not read either.
        WriteFile(dir.UserPath(QStringLiteral("mvsetup.ini")),
                  "[Files]\r\nSquishConfig=nowhere.cfg\r\n");
        // The option holds the name as bytes in the file system's encoding, so the QString is
        // encoded and not simply converted to UTF-8.
        TProgram program(TProgramOptions{QFile::encodeName(given).toStdString()});
        QCOMPARE(program.Start(), std::nullopt);
        QCOMPARE(program.MainWindow()->windowTitle(), QStringLiteral("Morvane - ") + given);
        QCOMPARE(program.MainWindow()->AreaGrid->Model()->columnCount(), 7);
        QVERIFY(TMessageBox::Shown().isEmpty());
    }

    void AMissingGivenFileIsWrittenByTheFirstRun() {
        TWorkDir dir;
        PrepareNodeWithoutSettings(dir);
        // Only the folder is made and the file is left out: a missing file leads to the first-run
        // Setup, whereas a missing folder ends the start-up.
        QVERIFY(QDir(dir.Path(QString())).mkdir(QStringLiteral("new")));
        const QString given = dir.Path(QStringLiteral("new/mine.ini"));
        QString shownInSetup;
        // This has to stand before Start(), which returns only after the modal Setup has been
        // closed. The label is copied out so that it can be compared after Start().
        WhenModal([&shownInSetup](QWidget* modal) {
            auto* setup = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(setup);
            shownInSetup = setup->SettingsFileLabel->text();
            setup->SquishConfigEdit->setText(QStringLiteral("squish.cfg"));
            setup->OkButton->click();
        });
        TProgram program(TProgramOptions{QFile::encodeName(given).toStdString()});
        QCOMPARE(program.Start(), std::nullopt);
        QCOMPARE(shownInSetup, QStringLiteral("Settings file: ") + given);
        QVERIFY(ReadFile(given).contains("SquishConfig=squish.cfg"));
        // The default schemes are written beside the given settings file. They are compared byte
        // for byte, as ReadFile() opens without converting line ends.
        QCOMPARE(ReadFile(dir.Path(QStringLiteral("new/DrawOrd.ini"))),
                 QByteArray::fromStdString(DefaultSchemeFileText(TSchemeKind::View)));
        QCOMPARE(ReadFile(dir.Path(QStringLiteral("new/SortOrd.ini"))),
                 QByteArray::fromStdString(DefaultSchemeFileText(TSchemeKind::Sort)));
        // An empty name gives the user's settings folder itself. It must not be created when the
        // settings file was given on the command line.
        QVERIFY(!QFileInfo::exists(dir.UserPath(QString())));
    }

    // Setup is confirmed properly, so saving is the step that fails. The folder is not made on the
    // way, which lets a mistyped path be noticed.
    void AGivenFileInAMissingFolderIsNotCreated() {
        TWorkDir dir;
        PrepareNodeWithoutSettings(dir);
        const QString given = dir.Path(QStringLiteral("typo/mine.ini"));
        WhenModal(ConfirmWithTheNodesSquishConfig);
        TProgram program(TProgramOptions{QFile::encodeName(given).toStdString()});
        QCOMPARE(program.Start(), std::optional<int>(1));
        QCOMPARE(TMessageBox::ShownTexts(),
                 QStringList(QStringLiteral("Unable to write to ") + given));
        QVERIFY(!QFileInfo::exists(dir.Path(QStringLiteral("typo"))));
        // The main window object exists even after a failed start and can be asked, but it must
        // never have been left on screen.
        QVERIFY(!program.MainWindow()->isVisible());
    }

    // UserPath() of an empty name ends in a separator. Chopping that one character gives the
    // folder's own path, where a plain file can be placed, and then no folder can be made there.
    void AFolderThatCannotBeMadeEndsTheFirstRunWithItsName() {
        TWorkDir dir;
        // A file stands where the user's settings folder would go.
        WriteFile(dir.UserPath(QString()).chopped(1), "in the way");
        PrepareNodeWithoutSettings(dir);
        WhenModal(ConfirmWithTheNodesSquishConfig);
        TProgram program;
        QCOMPARE(program.Start(), std::optional<int>(1));
        const QStringList texts = TMessageBox::ShownTexts();
        QCOMPARE(texts.size(), 1);
        // The box starts with the folder's path and ends with the closing line. What stands
        // between them is left open, and the whole text is printed if the check fails.
        QVERIFY2(
            texts.first().startsWith(dir.UserPath(QString()).chopped(1) + QStringLiteral(": ")),
            qPrintable(texts.first()));
        QVERIFY(texts.first().endsWith(QStringLiteral("\nMorvane cannot start.")));
    }

    void SetupShowsAndSavesTheSettingsFileInUse() {
        TWorkDir dir;
        PrepareNodeWithoutSettings(dir);
        const QString settingsFile = dir.UserPath(QStringLiteral("mvsetup.ini"));
        WriteFile(settingsFile, SettingsNaming(dir));
        WriteFile(dir.UserPath(QStringLiteral("DrawOrd.ini")),
                  Fixture(QStringLiteral("DrawOrd.ini")));
        WriteFile(dir.UserPath(QStringLiteral("SortOrd.ini")),
                  Fixture(QStringLiteral("SortOrd.ini")));
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        // There may be no about box, so a null result is accepted. One that is open is closed
        // before Setup comes up.
        if (auto* about = program.MainWindow()->findChild<TAboutBox*>()) {
            about->close();
        }
        QString shownInSetup;
        WhenModal([&shownInSetup](QWidget* modal) {
            auto* setup = qobject_cast<TSetupDialog*>(modal);
            QVERIFY(setup);
            shownInSetup = setup->SettingsFileLabel->text();
            // SettingsNaming() writes no ConvertDefaultAreaFlags line, so finding one in the file
            // afterwards proves that this change was saved there.
            setup->ShowDefaultFlagsCheck->setChecked(true);
            setup->OkButton->click();
        });
        // The answer has to be waiting before the action is triggered, because the question comes
        // up while trigger() is still running.
        TMessageBox::SetNextAnswer(TMessageBox::No); // no re-read
        program.MainWindow()->SetupAction->trigger();
        QCOMPARE(shownInSetup, QStringLiteral("Settings file: ") + settingsFile);
        QVERIFY(ReadFile(settingsFile).contains("ConvertDefaultAreaFlags=1"));
        QVERIFY(!dir.Exists(QStringLiteral("mvsetup.ini")));
    }

    void EveryWindowHasTheProgramIcon() {
        TWorkDir dir;
        dir.CopyFixture(QStringLiteral("node"));
        TProgram program;
        QCOMPARE(program.Start(), std::nullopt);
        const QIcon icon = program.MainWindow()->windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        // The sizes the icon itself holds are asked for, because a pixmap can also be scaled down
        // from a larger image and would hide a missing size.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        }
        // The 32-pixel image is the drawing kept for that size, pixel for pixel.
        const QImage shown = icon.pixmap(QSize(32, 32))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Both images are brought to one format first, since images of different formats can
        // compare unequal with the same picture in them.
        const QImage drawn = QImage(QStringLiteral(MORVANE_ICON_DIR "/morvane-32.png"))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Two null images compare equal, so without this check a PNG that failed to load could
        // match an icon with no picture.
        QVERIFY(!drawn.isNull());
        QCOMPARE(shown, drawn);
        // The setup dialog, a window of its own, shows it too.
        auto* setup = program.MainWindow()->findChild<TSetupDialog*>();
        // The dialog is a child of the main window and is found although Setup was not opened in
        // this test.
        QVERIFY(setup);
        QCOMPARE(setup->windowIcon().availableSizes(), sizes);
    }
};

// Provides main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this .cpp file and not in a header.
QTEST_MAIN(TProgramTest)
#include "program_test.moc"
