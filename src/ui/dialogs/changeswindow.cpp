/*
 * Turns the preview of a Save All into what the dialog shows: the refused statements in a list,
 * the diff as coloured text and a summary sentence. SetPreview fills all of it: SaveAllDiff gives
 * one diff text, ParseDiff cuts it into lines with their kinds, and the kinds go into Kinds, the
 * vector the highlighter reads by line number. Kinds and the shown text therefore change together,
 * the kinds first. The dialog saves no configuration itself; it ends with a result code for its
 * opener. Its window state is restored on show and stored in done.
 */
#include "ui/dialogs/changeswindow.h"

#include "ui/screentext.h"
#include "ui/windowstate.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

#include <string_view>

namespace {

constexpr int HelpTopic = 11;
// Showing and closing must use the same key, or the stored state is not found again.
const QString StateKey = QStringLiteral("ChangesWindow");

// One line of the diff text, without its LF (and without a CR before it: the view shows
// lines, not their ends).
struct TDiffLine {
    TChangesWindow::TLineKind Kind;
    // A view into the diff string given to ParseDiff, which has to live as long as the lines are
    // used.
    std::string_view Text;
};

// The count of a range of a hunk header ("l,s" or "l", which stands for one line).
int RangeCount(std::string_view range) {
    // The digits after the comma are read up to the first other character, so "10,3 @@" gives 3
    // and "1,0" gives 0, a side without lines.
    const size_t comma = range.find(',');
    if (comma == std::string_view::npos) {
        return 1;
    }
    int count = 0;
    for (const char c : range.substr(comma + 1)) {
        if (c < '0' || c > '9') {
            break;
        }
        count = count * 10 + (c - '0');
    }
    return count;
}

// The lines of a unified diff with their kinds. The counts of each hunk header say how many
// lines belong to it, so a removed line that begins "--" is never taken for a file header.
std::vector<TDiffLine> ParseDiff(std::string_view diff) {
    // oldLeft and newLeft hold how many lines of the old and the new side the current hunk still
    // owes; while either is above zero, a line is judged by its first character alone.
    std::vector<TDiffLine> lines;
    int oldLeft = 0;
    int newLeft = 0;
    size_t start = 0;
    while (start < diff.size()) {
        size_t end = diff.find('\n', start);
        if (end == std::string_view::npos) {
            end = diff.size();
        }
        std::string_view line = diff.substr(start, end - start);
        // Steps over the LF. After a last line without one, start lands past the size and the loop
        // ends; a text that ends in LF yields no empty line after it.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        TChangesWindow::TLineKind kind = TChangesWindow::FileHeader;
        // An empty line counts as one that begins with a blank, so inside a hunk it is context and
        // uses up a line of both sides.
        const char mark = line.empty() ? ' ' : line[0];
        if (mark == '\\') {
            kind = TChangesWindow::NoNewline;
        } else if (oldLeft > 0 || newLeft > 0) {
            if (mark == '-') {
                kind = TChangesWindow::Removed;
                --oldLeft;
            } else if (mark == '+') {
                kind = TChangesWindow::Added;
                --newLeft;
            } else {
                // A context line stands on both sides. With 2 old and 3 new lines owed, one
                // context, one removed and two added lines bring both counts to 0, and the next
                // line is read as a header again.
                kind = TChangesWindow::Context;
                --oldLeft;
                --newLeft;
            }
        } else if (line.substr(0, 4) == "@@ -") {
            kind = TChangesWindow::Hunk;
            const size_t plus = line.find(" +");
            // For "@@ -10,2 +10,3 @@" plus is 8, so the old range is the four characters "10,2"
            // and the new one starts at 10 with "10,3 @@": 2 and 3 lines.
            oldLeft = RangeCount(line.substr(4, plus - 4));
            newLeft = plus == std::string_view::npos ? 0 : RangeCount(line.substr(plus + 2));
        }
        lines.push_back({kind, line});
    }
    return lines;
}

} // namespace

// Colours the lines of the view by their kind, as the diff's parse found them.
class TDiffHighlighter : public QSyntaxHighlighter {
public:
    TDiffHighlighter(QTextDocument* document, const std::vector<TChangesWindow::TLineKind>& kinds)
        : QSyntaxHighlighter(document), Kinds(kinds) {
        // Context gets no entry here and keeps the view's plain look.
        Formats[TChangesWindow::FileHeader].setFontWeight(QFont::Bold);
        Formats[TChangesWindow::Hunk].setForeground(QColor(0x00, 0x40, 0xa0));
        Formats[TChangesWindow::Hunk].setBackground(QColor(0xe8, 0xf0, 0xff));
        Formats[TChangesWindow::Removed].setForeground(QColor(0xa0, 0x00, 0x00));
        Formats[TChangesWindow::Removed].setBackground(QColor(0xff, 0xe4, 0xe4));
        Formats[TChangesWindow::Added].setForeground(QColor(0x00, 0x64, 0x00));
        Formats[TChangesWindow::Added].setBackground(QColor(0xdc, 0xf8, 0xdc));
        Formats[TChangesWindow::NoNewline].setForeground(QColor(0x80, 0x80, 0x80));
    }

protected:
    void highlightBlock(const QString& text) override {
        // The view holds one block for each diff line, so the block number is the index into
        // Kinds. A block without a kind, such as the single block of an empty document, stays
        // plain.
        const int line = currentBlock().blockNumber();
        if (line >= 0 && static_cast<size_t>(line) < Kinds.size()) {
            setFormat(0, static_cast<int>(text.size()), Formats[Kinds[line]]);
        }
    }

private:
    // A reference to the window's own vector, not a copy: what SetPreview puts there is what the
    // next highlighting uses.
    const std::vector<TChangesWindow::TLineKind>& Kinds;
    // Indexed by kind, so NoNewline has to stay the last value of TLineKind.
    QTextCharFormat Formats[TChangesWindow::NoNewline + 1];
};

TChangesWindow::TChangesWindow(const TScreenText& text, QWidget* parent)
    : QDialog(parent), Text(text) {
    setObjectName(QStringLiteral("ChangesWindow"));
    setWindowTitle(QStringLiteral("Changes"));
    setSizeGripEnabled(true);
    resize(760, 520);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextFormat(Qt::PlainText);
    SummaryLabel->setWordWrap(true);

    RefusalLabel = new QLabel(
        QStringLiteral("These statements cannot be written as their areas hold them; Save All "
                       "keeps them as they stand and the areas stay changed:"),
        this);
    RefusalLabel->setObjectName(QStringLiteral("RefusalLabel"));
    RefusalLabel->setWordWrap(true);
    RefusalList = new QListWidget(this);
    RefusalList->setObjectName(QStringLiteral("RefusalList"));
    RefusalList->setMaximumHeight(110);

    DiffLabel =
        new QLabel(QStringLiteral("Lines Save All would write (- removed, + added):"), this);
    DiffLabel->setObjectName(QStringLiteral("DiffLabel"));
    DiffView = new QPlainTextEdit(this);
    DiffView->setObjectName(QStringLiteral("DiffView"));
    DiffView->setReadOnly(true);
    DiffView->setLineWrapMode(QPlainTextEdit::NoWrap);
    DiffView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    DiffView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The highlighter's tints are fixed light colours, so the page and its plain text are fixed as
    // well; under a dark desktop theme the tinted lines would otherwise stand on a dark page.
    QPalette palette = DiffView->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    DiffView->setPalette(palette);
    Highlighter = new TDiffHighlighter(DiffView->document(), Kinds);

    SaveAllButton = new QPushButton(QStringLiteral("Save All"), this);
    SaveAllButton->setObjectName(QStringLiteral("SaveAllButton"));
    // Keeps Save All from becoming the default button just because it has the focus; Close is the
    // default.
    SaveAllButton->setAutoDefault(false);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    // SaveAllChosen is neither Accepted nor Rejected, so QDialog emits finished but not accepted
    // or rejected; the opener has to look at the result.
    connect(SaveAllButton, &QPushButton::clicked, this, [this] { done(SaveAllChosen); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveAllButton);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLabel);
    layout->addWidget(RefusalLabel);
    layout->addWidget(RefusalList);
    layout->addWidget(DiffLabel);
    layout->addWidget(DiffView, 1);
    layout->addLayout(buttons);
    // Comes last because it writes to the labels, the list, the view and the button made above.
    SetPreview(0, {});
}

TChangesWindow::~TChangesWindow() = default;

// Replaces whatever was shown before, so it can be called again. The refusals are listed whatever
// changedAreas is, while the diff is made only when it is above zero.
void TChangesWindow::SetPreview(int changedAreas, const std::vector<TSetPreview>& sets) {
    RefusalList->clear();
    for (const TSetPreview& set : sets) {
        for (const TSaveRefusal& r : set.Preview.Refusals) {
            // The parts decoded each as what it is: file names, the tag in the files' page.
            RefusalList->addItem(Text.Message(r.FileName) + QLatin1Char(':') +
                                 QString::number(r.Line) + QStringLiteral(": ") + Text.Oem(r.Tag) +
                                 QStringLiteral(": ") + Text.Message(r.Reason));
        }
    }
    const bool refusals = RefusalList->count() > 0;
    RefusalLabel->setVisible(refusals);
    RefusalList->setVisible(refusals);

    // An output may hold the same content before and after; it is not counted, so the summary
    // names only files that would really change.
    int files = 0;
    for (const TSetPreview& set : sets) {
        for (const TCfgFiles::TOutput& out : set.Preview.Outputs) {
            files += out.OldContent != out.NewContent ? 1 : 0;
        }
    }
    // Filled before setPlainText below, since setting the text makes the highlighter run and look
    // up the kinds.
    Kinds.clear();
    QString shown;
    if (changedAreas > 0) {
        const std::string diff = SaveAllDiff(sets);
        const std::vector<TDiffLine> lines = ParseDiff(diff);
        Kinds.reserve(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const TDiffLine& line = lines[i];
            Kinds.push_back(line.Kind);
            // The LF goes between lines, not after each: three lines get two LFs and make three
            // blocks. One at the end would add a block that has no kind.
            if (i > 0) {
                shown += QLatin1Char('\n');
            }
            // Header lines carry file names and the others the text of the files, so they are
            // decoded differently, as in the refusals above.
            if (line.Kind == FileHeader) {
                shown += Text.Message(line.Text);
            } else {
                Text.AppendOem(shown, line.Text);
            }
        }
    }
    DiffView->setPlainText(shown);
    // Qt shows the placeholder only while the view is empty, so it can be set even when there is a
    // diff.
    DiffView->setPlaceholderText(changedAreas == 0 ? QStringLiteral("Nothing to write.")
                                                   : QStringLiteral("No line would change."));
    SaveAllButton->setEnabled(changedAreas > 0);

    const QString areas = changedAreas == 1
                              ? QStringLiteral("1 area is changed")
                              : QStringLiteral("%1 areas are changed").arg(changedAreas);
    // No changed area is told apart from changed areas that alter no file: 0 areas give the first
    // sentence, 2 areas with 0 files the second, 2 areas with 3 files the last.
    if (changedAreas == 0) {
        SummaryLabel->setText(QStringLiteral("No area is changed: Save All has nothing to write."));
    } else if (files == 0) {
        SummaryLabel->setText(areas + QStringLiteral(", but Save All would change no line of any "
                                                     "file."));
    } else {
        SummaryLabel->setText(
            areas +
            (files == 1
                 ? QStringLiteral(": Save All would change 1 file as shown below")
                 : QStringLiteral(": Save All would change %1 files as shown below").arg(files)) +
            QStringLiteral(" (every file of the configuration is kept as a backup first). "
                           "Nothing is written until you save."));
    }
}

// A line outside the diff counts as Context, so callers need not check the range.
TChangesWindow::TLineKind TChangesWindow::LineKind(int line) const {
    return line >= 0 && static_cast<size_t>(line) < Kinds.size() ? Kinds[line] : Context;
}

void TChangesWindow::showEvent(QShowEvent* event) {
    RestoreWindowState(this, StateKey, false);
    QDialog::showEvent(event);
}

// Save All calls this directly, Close and Escape through reject. The state is stored first, while
// the window is still on screen, as QDialog::done hides it.
void TChangesWindow::done(int result) {
    SaveWindowState(this, StateKey);
    QDialog::done(result);
}

void TChangesWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        emit HelpRequested(HelpTopic);
        return;
    }
    // The other keys keep their dialog meaning, such as Escape to close.
    QDialog::keyPressEvent(event);
}
