// The "Changes" window: what the next Save All would write, file by file as a unified diff
// with removed and added lines coloured, and first the statements the writers would keep as
// they stand, with the reasons. Opening it writes nothing.
#pragma once

#include "config/diff.h"

#include <QDialog>

#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDiffHighlighter;
class TScreenText;

class TChangesWindow : public QDialog {
    Q_OBJECT
public:
    // What exec() returns when the operator chose "Save All" (the window does not save: its
    // opener runs the same Save All as the File menu).
    static constexpr int SaveAllChosen = 2;

    // The kind of each line of the diff as shown.
    enum TLineKind { FileHeader, Hunk, Context, Removed, Added, NoNewline };

    // text decodes the files' 8-bit texts; it outlives the window.
    explicit TChangesWindow(const TScreenText& text, QWidget* parent = nullptr);
    ~TChangesWindow() override;

    // Shows the preview of Save All for changedAreas changed areas; with none, says that
    // Save All has nothing to write.
    void SetPreview(int changedAreas, const std::vector<TSetPreview>& sets);

    // The kind of line `line` of DiffView.
    TLineKind LineKind(int line) const;

    QLabel* SummaryLabel;
    QLabel* RefusalLabel;
    QListWidget* RefusalList; // "file:line: tag: reason", in file order, Squish set first
    QLabel* DiffLabel;
    QPlainTextEdit* DiffView; // the diff, one line of the text a line of the view
    QPushButton* SaveAllButton;
    QPushButton* CloseButton;

signals:
    // F1: the help topic of the window.
    void HelpRequested(int topic);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TScreenText& Text;
    std::vector<TLineKind> Kinds;
    TDiffHighlighter* Highlighter;
};
