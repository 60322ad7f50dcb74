// The "Select Mask" dialog: criteria on an area's name, type, address, group, description,
// link lists, flags and numbers, and the action that changes the marks of the areas that
// match. The controls of every criterion are built from one table, in the order of TMask.
#pragma once

#include "areas/datas.h"
#include "schemes/mask.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TScreenText;
class TTitledBox;

inline constexpr int SelectionMaskHelpTopic = 6;

class TSelectionMaskDialog : public QDialog {
    Q_OBJECT
public:
    // With sqaFixPresent off, the check boxes of the criteria only SqaFix supplies (group,
    // description, access level, visible, rescan, passive links) are disabled for good.
    // text converts typed texts to the configuration's code pages; it outlives the dialog.
    TSelectionMaskDialog(bool sqaFixPresent, const TScreenText& text, QWidget* parent = nullptr);

    // The controls as a mask (ReadMaskDialog): a criterion is on when its check box is; a
    // number field that holds no integer gives -1; a combo showing none of its texts keeps
    // the operator or type of previous.
    TMask ReadMask(const TMask& previous) const;
    // The "Action" chosen.
    TMaskAction Action() const;

    // The controls of one criterion; those it lacks are null.
    struct TCriterion {
        QCheckBox* Check = nullptr;
        QLineEdit* Edit = nullptr;
        QComboBox* Combo = nullptr; // the operator, or the area type
        QRadioButton* OnRadio = nullptr;
        QRadioButton* OffRadio = nullptr;
    };
    // In the order of the fields of TMask (NameMask first, AccessLevelMask last).
    std::vector<TCriterion> Criteria;

    TTitledBox* GeneralBox;
    TTitledBox* LinksListsBox;
    TTitledBox* FlagsBox;
    QButtonGroup* ActionGroup; // ids in the order of TMaskAction
    QPushButton* OkButton;
    QPushButton* CancelButton;

signals:
    // F1: the dialog's help topic.
    void HelpRequested(int topic);

protected:
    // Each opening: every check box off, the action "Mark"; texts and choices stay.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enables the criterion's value controls (white) or disables them (silver).
    void CriterionToggled(size_t index, bool on);
    // OK: closes as confirmed unless a text holds a character its code page lacks.
    void AcceptMask();
    bool KeyPreview(QKeyEvent* key);

    const TScreenText& Text;
    bool Previewing = false;
};
