// The boxes below the grid: a title bar over its content, and the link list boxes.
#pragma once

#include <QFrame>
#include <QListWidget>

class QLabel;

inline constexpr int LowerPanelHeight = 157;
inline constexpr int ListItemHeight = 13;

// A list box of fixed 13-pixel items; with two columns the items run down the first column
// and on into the second, each column half the box wide.
class TListBox : public QListWidget {
    Q_OBJECT
public:
    TListBox(const QString& objectName, int columns, QWidget* parent);

    // Replaces the items by texts, in order.
    void SetItems(const QStringList& texts);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateGrid();
    int Columns;
};

// A panel with a flat border in the title-bar colour, its title in white bold at the top
// left and content below it (19 pixels from the top).
class TTitledBox : public QFrame {
    Q_OBJECT
public:
    TTitledBox(const QString& title, QWidget* content, int width, QWidget* parent);

    QLabel* Title;
    QWidget* Content;
};
