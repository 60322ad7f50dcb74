// The "Check" window: every finding of the configuration check (file, line, area, what is
// wrong), sortable by column, with the selected finding in full below. Enter or a double-click
// on a finding asks the main window to make its area the grid's current row. The window stays
// open beside the main window, so the findings can be gone through one after the other.
#pragma once

#include "config/check.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TScreenText;

class TCheckWindow : public QDialog {
    Q_OBJECT
public:
    // Columns of FindingsList.
    enum TColumn { FileColumn, LineColumn, AreaColumn, ProblemColumn };

    // Makes the area of a finding the grid's current row; returns why it could not (empty
    // when it did).
    using TGoToArea = std::function<QString(const TFinding&)>;

    // text decodes the files' 8-bit texts; it outlives the window.
    TCheckWindow(const TScreenText& text, TGoToArea goToArea, QWidget* parent = nullptr);
    ~TCheckWindow() override;

    // Shows the findings in the check's order. changedAreas: areas changed and not saved (their
    // findings are of the areas as edited, the files still hold the old statements).
    void SetFindings(std::vector<TFinding> findings, int changedAreas);
    const std::vector<TFinding>& Findings() const { return Shown; }

    // The finding of the list's current row, or nullptr.
    const TFinding* CurrentFinding() const;
    // Goes to the area of the current finding (Enter, a double-click, "Go to Area").
    void GoToCurrentArea();

    QLabel* SummaryLabel;
    QTreeWidget* FindingsList;
    QPlainTextEdit* DetailBox; // the current finding in full, as the batch tool prints it
    QLabel* StatusLabel;       // why the last "go to area" went nowhere
    QPushButton* GoToAreaButton;
    QPushButton* CheckAgainButton;
    QPushButton* CloseButton;

signals:
    // F1: the help topic of the window.
    void HelpRequested(int topic);
    // "Check Again": the opener runs the check anew and calls SetFindings.
    void CheckAgainRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowCurrentDetail();

    const TScreenText& Text;
    TGoToArea GoToArea;
    std::vector<TFinding> Shown;
};
