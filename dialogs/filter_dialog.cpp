// The filter dialog: line numbers, continuous keisen and its widths, kinsoku and its rules, word
// wrapping, justification, the input encoding and filters and the form-feed string. The style
// changes only on OK.
#include <array>

#include <QDialog>
#include <QPushButton>

#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "dialogs/radio_groups.h"
#include "dialogs/updown_arrows.h"
#include "job/context.h"
#include "ui_Filter.h"

namespace lumeko {

namespace {

constexpr int kFilterHelpTopic = 993;

class FilterDialog final : public QDialog {
public:
    FilterDialog(DialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {
        ui_.setupUi(this);
        OneTabStopPerRadioGroup(this);
        StyleValues& work = host_.context().style.work;

        setWindowTitle(CaptionWithStyle(LUMEKO_TEXT("lumeko::Dialogs", "フィルタ"), work));

        lineNumber_ = work.LineNumber;
        QRadioButton* lineNumberButtons[] = {ui_.c502, ui_.c503, ui_.c504};
        for (int i = 0; i < 3; ++i) {
            lineNumberButtons[i]->setChecked(lineNumber_ == i);
            connect(lineNumberButtons[i], &QRadioButton::clicked, this, [this, i] { lineNumber_ = i; });
        }

        for (const Flag& f : Flags()) f.box->setChecked(work.*f.value != 0);
        ui_.c1039->setText(QString::fromStdString(FullText(work, &StyleValues::FormFeedString)));
        // Codes the lists do not hold were replaced at load; a value set past them shows the
        // default choice.
        ui_.inputEncoding->setCurrentIndex(
            work.InputEncoding >= 0 && work.InputEncoding < ui_.inputEncoding->count()
                ? work.InputEncoding
                : kInputEncodingDetect);
        ui_.lineBreakRule->setCurrentIndex(work.LineBreakRules == kLineBreakJlreq ? 1 : 0);
        RefreshKeisenWidths();

        ui_.c1025->SetBuddy(ui_.c906);
        ui_.c1029->SetBuddy(ui_.c911);
        connect(ui_.c519, &QCheckBox::clicked, this, [this] { RefreshKeisenWidths(); });
        connect(ui_.c1025, &UpDownArrows::Stepped, this, [this](int d) { Spin(ui_.c906, d); });
        connect(ui_.c1029, &UpDownArrows::Stepped, this, [this](int d) { Spin(ui_.c911, d); });
        connect(ui_.c1, &QPushButton::clicked, this, [this] { Accept(); });
        connect(ui_.c2, &QPushButton::clicked, this, &QDialog::reject);
        connect(ui_.c9, &QPushButton::clicked, this, [this] { host_.ShowHelp(kFilterHelpTopic); });
    }

private:
    struct Flag {
        QCheckBox* box;
        int32_t StyleValues::*value;
    };
    std::array<Flag, 7> Flags() const {
        return {{{ui_.c505, &StyleValues::Kinsoku},
                 {ui_.c506, &StyleValues::WordWrapping},
                 {ui_.c507, &StyleValues::Justification},
                 {ui_.c509, &StyleValues::SkipCtrlZ},
                 {ui_.c511, &StyleValues::KanjiTransform},
                 {ui_.c512, &StyleValues::CGIDecode},
                 {ui_.c519, &StyleValues::KeisenRenzoku}}};
    }

    // The width fields show the style's widths only while continuous keisen is ticked; without
    // it they are empty and neither they nor their arrows take input.
    void RefreshKeisenWidths() {
        const StyleValues& work = host_.context().style.work;
        const bool on = ui_.c519->isChecked();
        ui_.c906->setText(on ? Unsigned(work.KeisenThinWidth) : QString());
        ui_.c911->setText(on ? Unsigned(work.KeisenThickWidth) : QString());
        for (QWidget* w : {static_cast<QWidget*>(ui_.c906), static_cast<QWidget*>(ui_.c911),
                           static_cast<QWidget*>(ui_.c1025), static_cast<QWidget*>(ui_.c1029),
                           static_cast<QWidget*>(ui_.thinLabel), static_cast<QWidget*>(ui_.thickLabel)})
            w->setEnabled(on);
    }

    void Spin(QLineEdit* field, int delta) {
        if (!ui_.c519->isChecked()) return;
        field->setText(QString::number(StepValue(ReadUnsignedField(field->text()), delta, true)));
    }

    void Accept() {
        StyleValues& work = host_.context().style.work;
        work.LineNumber = lineNumber_;
        for (const Flag& f : Flags()) work.*f.value = f.box->isChecked() ? 1 : 0;
        if (ui_.c519->isChecked()) {
            work.KeisenThinWidth = ReadUnsignedField(ui_.c906->text());
            work.KeisenThickWidth = ReadUnsignedField(ui_.c911->text());
        }
        SetFullText(work, &StyleValues::FormFeedString, ui_.c1039->text().toStdString());
        work.InputEncoding = ui_.inputEncoding->currentIndex();
        work.LineBreakRules = ui_.lineBreakRule->currentIndex() == 1 ? kLineBreakJlreq : kLineBreakTable;
        accept();
    }

    DialogHost& host_;
    ::Ui::Filter ui_;
    int32_t lineNumber_ = 0;
};

}  // namespace

int RunFilterDialog(DialogHost& host) {
    FilterDialog dialog(host, host.window());
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

}  // namespace lumeko
