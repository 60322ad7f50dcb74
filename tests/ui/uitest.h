// Shared helpers of the window tests: a working folder made of fixture files, areas made by
// hand, and the scripted message boxes.
#pragma once

#include "areas/datas.h"
#include "ui/program.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

class QWidget;

#include <functional>
#include <initializer_list>
#include <string>

// A fresh temporary folder that is the working folder while the object lives, and a fresh
// empty user configuration folder ($XDG_CONFIG_HOME) beside it, so that no settings of an
// earlier test (or of the user running the tests) are found.
class TWorkDir {
public:
    TWorkDir();
    ~TWorkDir();
    TWorkDir(const TWorkDir&) = delete;
    TWorkDir& operator=(const TWorkDir&) = delete;

    // Copies every file of tests/ui/data/<fixture> into the folder.
    void CopyFixture(const QString& fixture);
    void Write(const QString& name, const QByteArray& bytes);
    QByteArray Read(const QString& name) const;
    bool Exists(const QString& name) const;
    QString Path(const QString& name) const;
    // Path of name in the user's settings folder ($XDG_CONFIG_HOME/morvane), which is not
    // created here.
    QString UserPath(const QString& name) const;

private:
    QTemporaryDir Dir;
    QTemporaryDir ConfigHome;
    QString OldDir;
    QByteArray OldConfigHome;
    bool HadConfigHome;
};

// An area appended to d.AreaList (and to ViewList).
TArea& AddArea(Datas& d, const std::string& name, uint8_t type = atEchoArea,
               std::initializer_list<const char*> links = {});

// Pixels of rect in image that are close to colour (each channel within tolerance).
int CountPixels(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 40);

// Acts on the next modal window as soon as it is open (a dialog's exec() is running).
void WhenModal(std::function<void(QWidget*)> act);

// Starts every test with scripted boxes and an empty log.
void ResetBoxes();

class TMainWindow;

// The program started in a fresh copy of tests/ui/data/<fixture>, every window made, the
// splash closed and the main window active with the grid focused, as after the operator's
// first click. Whatever a failed check left changed goes without asking at the end.
struct TStartedProgram {
    explicit TStartedProgram(const QString& fixture);
    ~TStartedProgram();
    TStartedProgram(const TStartedProgram&) = delete;
    TStartedProgram& operator=(const TStartedProgram&) = delete;

    TMainWindow* Window() const { return Program.MainWindow(); }
    // The main window active again after a dialog, as the desktop makes it (the offscreen
    // platform does not), so that its shortcuts work.
    void Reactivate();

    TWorkDir Dir;
    TProgram Program;
};
