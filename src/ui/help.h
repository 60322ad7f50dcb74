// The help window: our own pages, compiled into the program, one topic for each window, with
// an index beside them and links between them.
#pragma once

#include <QUrl>
#include <QWidget>

#include <array>

class QListWidget;
class QTextBrowser;

// One topic: its number (what a window asks for with F1), its title in the index, its page.
struct THelpTopic {
    int Number;
    const char* Title;
    const char* Page;
};

// The topic of the contents page, and every other topic by number.
inline constexpr int HelpContentsTopic = 0;
inline constexpr int MainWindowHelpTopic = 1;
inline constexpr int FirstStartHelpTopic = 9;
inline constexpr std::array<THelpTopic, 13> HelpTopics{{
    {0, "Contents", "contents.html"},
    {1, "The area list", "arealist.html"},
    {2, "Set Flags", "setflags.html"},
    {3, "Links editor", "linkseditor.html"},
    {4, "Group links", "grouplinks.html"},
    {5, "Quick search", "quicksearch.html"},
    {6, "Selection mask", "selectionmask.html"},
    {7, "Sort schemes", "sortschemes.html"},
    {8, "View schemes", "viewschemes.html"},
    {9, "First start", "firststart.html"},
    {10, "Setup", "setup.html"},
    {11, "Changes", "changes.html"},
    {12, "Check", "check.html"},
}};

class THelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    ~THelpWindow() override;

    // Shows the page of topic, in front and (with activate) taking the keys; a topic without
    // a page shows the contents.
    void ShowTopic(int topic, bool activate = true);
    void ShowContents() { ShowTopic(HelpContentsTopic); }
    // The topic of the page shown, or -1 for none.
    int Topic() const;
    // The address of a topic's page (qrc:/help/...), empty for a topic without one.
    static QUrl TopicUrl(int topic);
    // The topic of a page's address, or -1.
    static int TopicOf(const QUrl& url);

    QListWidget* IndexList; // the contents, then every topic in number order
    QTextBrowser* PageView;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The index and the caption follow the page shown (also after a link was followed).
    void PageShown(const QUrl& url);
    // Places the window beside owner on its screen, where there is room.
    void PlaceBeside(const QWidget* owner);
    bool Following = false;
    bool Placed = false; // a place was remembered, or given once
};
