// The quick search field: a flat, bold, upper-case edit over the grid's Name header, yellow
// while names must start with its text and lime while they need only contain it.
#pragma once

#include <QLineEdit>

#include <cstdint>

inline constexpr int QSEditWidth = 228;
inline constexpr int QSEditHeight = 22;
inline constexpr int QSEditHelpTopic = 5;

class TQuickSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TQuickSearchEdit(QWidget* parent);

    // The colour of a quick search mode: yellow for 1 (starts with), lime for 0 (contains).
    void SetMode(uint8_t mode);
    static QColor ModeColour(uint8_t mode);

signals:
    // The field lost the keyboard focus, for any reason but a menu popped up over it.
    void FocusLost();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};
