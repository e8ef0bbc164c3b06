// The filter dialog: line numbers, continuous keisen and its widths, kinsoku and its rules, word
// wrapping, justification, the input encoding and filters and the form-feed string, on a draft
// of the style that OK commits.
#include <array>

#include <QDialog>
#include <QPushButton>

#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "dialogs/radio_groups.h"
#include "dialogs/updown_arrows.h"
#include "job/context.h"
#include "ui_Filter.h"

namespace lumeko {

namespace {

// Edits a style's filter settings on a private copy. The constructor fills the controls from the
// copy, clicks change just the controls and the remembered line numbering, and Accept gathers
// everything into the copy before it closes the dialog. RunFilterDialog hands the copy to the host
// after an accepted close, so a cancel has nothing to undo. The check boxes are filled and read
// back through one table, which keeps both directions in step.
constexpr int kFilterHelpTopic = 993;

class FilterDialog final : public QDialog {
public:
    FilterDialog(DialogHost& host, QWidget* parent)
        : QDialog(parent), host_(host), draft_(host.CurrentValues()) {
        ui_.setupUi(this);
        NameControlsForAccessibility(this);
        OneTabStopPerRadioGroup(this);
        const StyleValues& work = draft_;

        setWindowTitle(CaptionWithStyle(LUMEKO_TEXT("lumeko::Dialogs", "フィルタ"), work));

        // Accept writes this back, so a value outside 0 to 2 survives OK unless a button is
        // clicked.
        lineNumber_ = work.LineNumber;
        QRadioButton* lineNumberButtons[] = {ui_.noLineNumbers, ui_.logicalLineNumbers, ui_.printedLineNumbers};
        for (int i = 0; i < 3; ++i) {
            lineNumberButtons[i]->setChecked(lineNumber_ == i);
            connect(lineNumberButtons[i], &QRadioButton::clicked, this, [this, i] { lineNumber_ = i; });
        }

        for (const Flag& f : Flags()) f.box->setChecked(work.*f.value != 0);
        ui_.formFeedString->setText(QString::fromStdString(FullText(work, &StyleValues::FormFeedString)));
        // Codes the lists do not hold were replaced at load; a value set past them shows the
        // default choice.
        ui_.inputEncoding->setCurrentIndex(
            work.InputEncoding >= 0 && work.InputEncoding < ui_.inputEncoding->count()
                ? work.InputEncoding
                : kInputEncodingDetect);
        ui_.lineBreakRule->setCurrentIndex(work.LineBreakRules == kLineBreakJlreq ? 1 : 0);
        // Reads the continuousKeisen box, so it must follow the loop that ticks the boxes.
        RefreshKeisenWidths();

        ui_.thinKeisenWidthArrows->SetBuddy(ui_.thinKeisenWidth);
        ui_.thickKeisenWidthArrows->SetBuddy(ui_.thickKeisenWidth);
        connect(ui_.continuousKeisen, &QCheckBox::clicked, this, [this] { RefreshKeisenWidths(); });
        connect(ui_.thinKeisenWidthArrows, &UpDownArrows::Stepped, this, [this](int d) { Spin(ui_.thinKeisenWidth, d); });
        connect(ui_.thickKeisenWidthArrows, &UpDownArrows::Stepped, this, [this](int d) { Spin(ui_.thickKeisenWidth, d); });
        connect(ui_.okButton, &QPushButton::clicked, this, [this] { Accept(); });
        connect(ui_.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
        connect(ui_.helpButton, &QPushButton::clicked, this, [this] { host_.ShowHelp(kFilterHelpTopic); });
    }

private:
    struct Flag {
        QCheckBox* box;
        int32_t StyleValues::*value;
    };
    // A check box added here is both shown and stored, since the constructor and Accept loop over
    // this table. It can be built only after setupUi has created the boxes.
    std::array<Flag, 7> Flags() const {
        return {{{ui_.kinsoku, &StyleValues::Kinsoku},
                 {ui_.wordWrapping, &StyleValues::WordWrapping},
                 {ui_.justification, &StyleValues::Justification},
                 {ui_.skipCtrlZ, &StyleValues::SkipCtrlZ},
                 {ui_.kanjiTransform, &StyleValues::KanjiTransform},
                 {ui_.urlDecode, &StyleValues::CGIDecode},
                 {ui_.continuousKeisen, &StyleValues::KeisenRenzoku}}};
    }

    // The width fields show the style's widths only while continuous keisen is ticked; without
    // it they are empty and neither they nor their arrows take input.
    void RefreshKeisenWidths() {
        // The widths come from the draft, not from the fields: a width of 4 spun to 5 is 4 again
        // after unticking and ticking the box.
        const StyleValues& work = draft_;
        const bool on = ui_.continuousKeisen->isChecked();
        ui_.thinKeisenWidth->setText(on ? Unsigned(work.KeisenThinWidth) : QString());
        ui_.thickKeisenWidth->setText(on ? Unsigned(work.KeisenThickWidth) : QString());
        for (QWidget* w : {static_cast<QWidget*>(ui_.thinKeisenWidth), static_cast<QWidget*>(ui_.thickKeisenWidth),
                           static_cast<QWidget*>(ui_.thinKeisenWidthArrows), static_cast<QWidget*>(ui_.thickKeisenWidthArrows),
                           static_cast<QWidget*>(ui_.thinLabel), static_cast<QWidget*>(ui_.thickLabel)})
            w->setEnabled(on);
    }

    void Spin(QLineEdit* field, int delta) {
        // Without this a step up would read the empty field as 0 and put 1 into it.
        if (!ui_.continuousKeisen->isChecked()) return;
        field->setText(QString::number(StepValue(ReadUnsignedField(field->text()), delta, true)));
    }

    void Accept() {
        StyleValues& work = draft_;
        work.LineNumber = lineNumber_;
        for (const Flag& f : Flags()) work.*f.value = f.box->isChecked() ? 1 : 0;
        // While the box is off the fields are empty and would read as 0, so the draft keeps its
        // old widths.
        if (ui_.continuousKeisen->isChecked()) {
            work.KeisenThinWidth = ReadUnsignedField(ui_.thinKeisenWidth->text());
            work.KeisenThickWidth = ReadUnsignedField(ui_.thickKeisenWidth->text());
        }
        SetFullText(work, &StyleValues::FormFeedString, ui_.formFeedString->text().toStdString());
        // The list index is itself the stored code, so the order of the list entries must match
        // the kInputEncoding values.
        work.InputEncoding = ui_.inputEncoding->currentIndex();
        // A stored rule the list does not know was shown as index 0, so OK replaces it with
        // kLineBreakTable.
        work.LineBreakRules = ui_.lineBreakRule->currentIndex() == 1 ? kLineBreakJlreq : kLineBreakTable;
        accept();
    }

public:
    // Holds the user's choices only once Accept has run; before that it is still the style as it
    // was opened.
    const StyleValues& Draft() const { return draft_; }

private:
    DialogHost& host_;
    StyleValues draft_;
    ::Ui::Filter ui_;
    int32_t lineNumber_ = 0;
};

}  // namespace

int RunFilterDialog(DialogHost& host) {
    FilterDialog dialog(host, host.window());
    if (dialog.exec() != QDialog::Accepted) return 0;
    host.Commit(dialog.Draft());
    return 1;
}

}  // namespace lumeko
