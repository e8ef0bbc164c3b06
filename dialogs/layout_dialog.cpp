// The layout dialog: edits the page layout on a draft of the style while the preview follows,
// shows the bottom and right margins that the values leave on the paper, centres the text, and
// opens the font, header/footer, filter, printer and print-position dialogs.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QPushButton>
#include <QStyle>

#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "dialogs/radio_groups.h"
#include "dialogs/updown_arrows.h"
#include "job/context.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/paper.h"
#include "settings/printer_setup.h"
#include "ui_Layout.h"

namespace lumeko {

namespace {

constexpr int kLayoutHelpTopic = 997;
// The dialog was closed by its close box: the values stay as edited.
constexpr int kClosedByWindow = 2;

class LayoutDialog final : public QDialog {
public:
    LayoutDialog(DialogHost& host, QWidget* parent)
        : QDialog(parent), host_(host), draft_(host.CurrentValues()), subHost_(host, this, draft_),
          shown_(host, draft_), keptSettings_(host.context().printerSettings) {
        ui_.setupUi(this);
        NameControlsForAccessibility(this);
        OneTabStopPerRadioGroup(this);
        filling_ = true;
        StyleValues& work = Work();
        setWindowTitle(CaptionWithStyle(LUMEKO_TEXT("lumeko::Dialogs", "印刷レイアウト"), work));

        ui_.evenPageMargin->addItems({QCoreApplication::translate("lumeko::Dialogs", "そのまま"), QCoreApplication::translate("lumeko::Dialogs", "左右逆"), QCoreApplication::translate("lumeko::Dialogs", "上下逆")});
        ui_.bagBinding->addItems({QCoreApplication::translate("lumeko::Dialogs", "しない"), QCoreApplication::translate("lumeko::Dialogs", "縦割り"), QCoreApplication::translate("lumeko::Dialogs", "横割り")});
        ui_.evenPageMargin->setCurrentIndex(work.EvenPageMargin >= 0 && work.EvenPageMargin < 3 ? work.EvenPageMargin : -1);
        ui_.bagBinding->setCurrentIndex(work.Fukurotoji >= 0 && work.Fukurotoji < 3 ? work.Fukurotoji : -1);
        CheckColumns();
        QRadioButton* sides[] = {ui_.singleSided, ui_.oddPagesFirst, ui_.evenPagesFirst};
        for (int i = 0; i < 3; ++i) sides[i]->setChecked(work.DoubleSide == i);

        for (const Field& f : Fields()) {
            if (f.value == &StyleValues::LetterSpace || f.value == &StyleValues::DankanMargin) continue;
            f.edit->setText(ValueText(f, work.*f.value));
        }
        RefreshLetterSpace();
        RefreshGap();
        FillPaper();

        for (const Field& f : Fields()) {
            f.arrows->SetBuddy(f.edit);
            connect(f.edit, &QLineEdit::textEdited, this, [this, f] { Typed(f); });
            connect(f.arrows, &UpDownArrows::Stepped, this, [this, f](int delta) { Spin(f, delta); });
        }
        QRadioButton* columns[] = {ui_.oneColumn, ui_.twoColumns, ui_.threeColumns, ui_.fourColumns};
        for (int i = 0; i < 4; ++i)
            connect(columns[i], &QRadioButton::clicked, this, [this, i] { ChooseColumns(i); });
        for (int i = 0; i < 3; ++i)
            connect(sides[i], &QRadioButton::clicked, this, [this, i] { Work().DoubleSide = i; });
        connect(ui_.bagBinding, &QComboBox::activated, this, [this](int i) { ChooseBagBinding(i); });
        connect(ui_.evenPageMargin, &QComboBox::activated, this, [this](int i) { ChooseEvenPageMargin(i); });
        connect(ui_.centreVertically, &QPushButton::clicked, this, [this] { Centre(ui_.topMargin, &StyleValues::TopMargin, bottom_); });
        connect(ui_.centreHorizontally, &QPushButton::clicked, this, [this] { Centre(ui_.leftMargin, &StyleValues::LeftMargin, right_); });
        connect(ui_.paperSize, &QComboBox::activated, this, [this](int i) {
            ChoosePaper(int16_t(ui_.paperSize->itemData(i).toInt()), Work().PaperOrient);
        });
        connect(ui_.paperOrientation, &QComboBox::activated, this, [this](int i) {
            ChoosePaper(Work().PaperSize, i == 1 ? kLandscape : kPortrait);
        });
        connect(ui_.fitToPaper, &QPushButton::clicked, this, [this] { FitToPaper(); });
        connect(ui_.fontButton, &QPushButton::clicked, this, [this] { ChooseFont(); });
        connect(ui_.headerFooterButton, &QPushButton::clicked, this, [this] { RunSubDialog(RunHeaderDialog, true); });
        connect(ui_.filterButton, &QPushButton::clicked, this, [this] { RunSubDialog(RunFilterDialog, true); });
        connect(ui_.printerButton, &QPushButton::clicked, this, [this] {
            // The printer chosen there is kept, with the sheet of the style kept.
            if (RunSubDialog(RunPrinterSetupDialog, true)) {
                keptSettings_ = host_.context().printerSettings;
                keptSettings_.dmPaperSize = host_.CurrentValues().PaperSize;
                keptSettings_.dmOrientation = host_.CurrentValues().PaperOrient;
            }
        });
        connect(ui_.printPositionButton, &QPushButton::clicked, this, [this] { RunSubDialog(RunInjihoseiDialog, false); });
        connect(ui_.okButton, &QPushButton::clicked, this, [this] { Accept(); });
        connect(ui_.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
        connect(ui_.helpButton, &QPushButton::clicked, this, [this] { host_.ShowHelp(kLayoutHelpTopic); });

        filling_ = false;
        Recompute();
    }

    // What OK and the close box leave: the draft, with the fields as typed.
    const StyleValues& Draft() const { return draft_; }

    // Cancel and Esc drop the dialog's own edits; what the sub-dialogs stored with their own
    // OK is in the style the window keeps already and stays. The printer takes back the sheet
    // of that style (the paper list changes it at once) on the printer it had or the printer
    // setup chose, and its fonts are made again from that style.
    void reject() override {
        Context& c = host_.context();
        const StyleValues& kept = host_.CurrentValues();
        if (!(c.printerSettings == keptSettings_) || draft_.PaperSize != kept.PaperSize ||
            draft_.PaperOrient != kept.PaperOrient) {
            StyleValues scratch = kept;
            if (keptSettings_.dmDeviceName.empty())
                ApplyPaper(scratch, kept.PaperSize, kept.PaperOrient);
            else
                ApplySettings(scratch, keptSettings_);
        }
        RebuildStyleFonts(c.device, kept);
        QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        done(kClosedByWindow);
    }

private:
    struct Field {
        QLineEdit* edit;
        UpDownArrows* arrows;
        int32_t StyleValues::*value;
        bool isUnsigned;
    };
    std::array<Field, 8> Fields() const {
        return {{{ui_.charsPerLine, ui_.charsPerLineArrows, &StyleValues::Width, true},
                 {ui_.linesPerPage, ui_.linesPerPageArrows, &StyleValues::Length, true},
                 {ui_.letterSpace, ui_.letterSpaceArrows, &StyleValues::LetterSpace, false},
                 {ui_.lineSpace, ui_.lineSpaceArrows, &StyleValues::LineSpace, false},
                 {ui_.tabStop, ui_.tabStopArrows, &StyleValues::TabStop, true},
                 {ui_.topMargin, ui_.topMarginArrows, &StyleValues::TopMargin, false},
                 {ui_.leftMargin, ui_.leftMarginArrows, &StyleValues::LeftMargin, false},
                 {ui_.columnGap, ui_.columnGapArrows, &StyleValues::DankanMargin, false}}};
    }

    StyleValues& Work() { return draft_; }

    static QString ValueText(const Field& f, int32_t value) {
        return f.isUnsigned ? Unsigned(value) : QString::number(value);
    }
    static int32_t Read(const Field& f) {
        return f.isUnsigned ? ReadUnsignedField(f.edit->text()) : ReadSignedField(f.edit->text());
    }
    static int32_t ReadSigned(const QLineEdit* edit) { return ReadSignedField(edit->text()); }
    static int32_t ReadUnsigned(const QLineEdit* edit) { return ReadUnsignedField(edit->text()); }

    // A field takes input only while its value is in use: letter spacing not while the text
    // is justified, the gap only with more than one column.
    bool InUse(const Field& f) {
        if (f.value == &StyleValues::LetterSpace) return Work().Justification == 0;
        if (f.value == &StyleValues::DankanMargin) return Work().Dangumi != 0;
        return true;
    }

    void Typed(const Field& f) {
        if (!InUse(f)) return;
        Work().*f.value = Read(f);
        Recompute();
    }

    void Spin(const Field& f, int delta) {
        if (!InUse(f)) return;
        const int32_t value = StepValue(Read(f), delta, f.isUnsigned);
        Work().*f.value = value;
        f.edit->setText(ValueText(f, value));
        Recompute();
    }

    void CheckColumns() {
        QRadioButton* columns[] = {ui_.oneColumn, ui_.twoColumns, ui_.threeColumns, ui_.fourColumns};
        for (int i = 0; i < 4; ++i) columns[i]->setChecked(Work().Dangumi == i);
    }

    // A field whose value is not in use is empty, and neither it, its arrows nor its label
    // takes input.
    static void RefreshOptional(QLineEdit* edit, QWidget* arrows, QWidget* label, int32_t value, bool on) {
        edit->setText(on ? QString::number(value) : QString());
        for (QWidget* w : std::initializer_list<QWidget*>{edit, arrows, label}) w->setEnabled(on);
    }
    // Letter spacing is not in use while the text is justified. The filter dialog can switch
    // justification while this dialog is open, so the field follows after it.
    void RefreshLetterSpace() {
        RefreshOptional(ui_.letterSpace, ui_.letterSpaceArrows, ui_.letterLabel, Work().LetterSpace, Work().Justification == 0);
    }
    void RefreshGap() { RefreshOptional(ui_.columnGap, ui_.columnGapArrows, ui_.gapLabel, Work().DankanMargin, Work().Dangumi != 0); }

    void ChooseColumns(int index) {
        StyleValues& work = Work();
        work.Dangumi = index;
        // Bag binding lays out two halves, so it stays only with two columns.
        if (index != 1) {
            work.Fukurotoji = 0;
            ui_.bagBinding->setCurrentIndex(0);
        }
        RefreshGap();
        Recompute();
    }

    void ChooseBagBinding(int index) {
        StyleValues& work = Work();
        work.Fukurotoji = index;
        if (index != 0) {
            work.Dangumi = 1;
            CheckColumns();
            RefreshGap();
        }
        Recompute();
    }

    void ChooseEvenPageMargin(int index) {
        Work().EvenPageMargin = index;
        if (host_.context().shell.CurrentPage % 2 == 0) host_.RefreshPreview();
    }

    // Centres the text between the margin in `edit` and the one the values leave opposite it
    // (none without a printer): the margin becomes the mean of the two.
    void Centre(QLineEdit* edit, int32_t StyleValues::*margin, const std::optional<int>& opposite) {
        if (!opposite) return;
        const int32_t value = static_cast<int32_t>((int64_t{ReadSigned(edit)} + *opposite) / 2);
        Work().*margin = value;
        edit->setText(QString::number(value));
        Recompute();
    }

    // The font dialog makes the chosen font on the printer and updates the title itself.
    void ChooseFont() {
        setEnabled(false);
        const int chosen = RunFontDialog(subHost_);
        setEnabled(true);
        if (chosen) Recompute();
    }

    // The paper list: the sheets the dialog knows, and the style's own when it is another.
    void FillPaper() {
        const StyleValues& work = Work();
        ui_.paperSize->clear();
        for (const PaperChoice& p : kPaperChoices)
            ui_.paperSize->addItem(QCoreApplication::translate("lumeko::Dialogs", p.name), int(p.code));
        if (!FindPaperChoice(work.PaperSize)) {
            const QString other = work.PaperSize == kPaperUser
                                      ? QCoreApplication::translate("lumeko::Dialogs", "ユーザー定義 (%1×%2 ミリ)").arg(work.PaperWidth / 10.0).arg(work.PaperLength / 10.0)
                                      : QCoreApplication::translate("lumeko::Dialogs", "その他 (%1)").arg(work.PaperSize);
            ui_.paperSize->addItem(other, int(work.PaperSize));
        }
        ui_.paperSize->setCurrentIndex(ui_.paperSize->findData(int(work.PaperSize)));
        if (ui_.paperOrientation->count() == 0) ui_.paperOrientation->addItems({QCoreApplication::translate("lumeko::Dialogs", "縦"), QCoreApplication::translate("lumeko::Dialogs", "横")});
        ui_.paperOrientation->setCurrentIndex(work.PaperOrient == kLandscape ? 1 : 0);
    }

    // Another sheet or orientation: the printer takes it at once, as the printer setup would,
    // and the derived margins and the preview follow.
    void ChoosePaper(int16_t size, int16_t orient) {
        if (size == Work().PaperSize && orient == Work().PaperOrient) return;
        ApplyPaper(Work(), size, orient);
        FillPaper();
        Recompute();
        host_.UpdateTitle();
    }

    void ApplyPaper(StyleValues& style, int16_t size, int16_t orient) {
        PrinterSettings settings = host_.context().printerSettings;
        if (settings.dmDeviceName.empty()) {
            const StyleValues& work = style;
            settings.dmDeviceName = std::string(CutAtComma(FixedText(work.PrinterName)));
            settings.dmDefaultSource = work.PaperBin;
            settings.dmPaperLength = work.PaperLength;
            settings.dmPaperWidth = work.PaperWidth;
        }
        settings.dmPaperSize = size;
        settings.dmOrientation = orient;
        ApplySettings(style, settings);
    }

    // The printer takes `settings`, and `style` the paper and printer values that follow.
    void ApplySettings(StyleValues& style, const PrinterSettings& settings) {
        Context& c = host_.context();
        Style scratch{style, c.style.saved};
        PrinterSetupResult result;
        result.settings = settings;
        if (PrinterSetup(PrinterContext{scratch, c.device, c.printers, c.printerSettings, UiOf(c)},
                         std::move(result)) != 0) {
            // No printer to take it: the style keeps the choice for the next load.
            scratch.work.PaperSize = settings.dmPaperSize;
            scratch.work.PaperOrient = settings.dmOrientation;
        }
        style = scratch.work;
        RebuildStyleFonts(c.device, style);
    }

    // Fit to paper: the largest font (and spacing) at which the lines and characters fit.
    void FitToPaper() {
        Context& c = host_.context();
        StyleValues& work = Work();
        // The fields as typed are the values fitted.
        work.Width = ReadUnsigned(ui_.charsPerLine);
        work.Length = ReadUnsigned(ui_.linesPerPage);
        if (work.Justification == 0) work.LetterSpace = ReadSigned(ui_.letterSpace);
        work.LineSpace = ReadSigned(ui_.lineSpace);
        work.TopMargin = ReadSigned(ui_.topMargin);
        work.LeftMargin = ReadSigned(ui_.leftMargin);
        if (work.Dangumi != 0) work.DankanMargin = ReadSigned(ui_.columnGap);
        if (!FitStyleToPaper(c.device, UiOf(c), work)) {
            ShowError(UiOf(c), UiTextCp932("lumeko::Dialogs", kNoFittingSizeMessage));
            return;
        }
        if (work.Justification == 0) ui_.letterSpace->setText(QString::number(work.LetterSpace));
        ui_.lineSpace->setText(QString::number(work.LineSpace));
        Recompute();
        host_.UpdateTitle();
    }

    int RunSubDialog(int (*run)(DialogHost&), bool changesMargins) {
        const int result = run(subHost_);
        FillPaper();  // the printer setup may have changed the sheet
        if (changesMargins) {
            RefreshLetterSpace();
            Recompute();
        }
        host_.UpdateTitle();
        return result;
    }

    // The derived margins from the fields (an empty field counts as 0), then the preview.
    void Recompute() {
        if (filling_) return;
        Context& c = host_.context();
        StyleValues& work = Work();
        const int32_t letterSpace = work.Justification == 0 ? ReadSigned(ui_.letterSpace) : 0;
        if (c.device.PrinterDC) {
            Ui& ui = UiOf(c);
            DeviceContext& dc = *c.device.PrinterDC;
            const int32_t gap = ReadSigned(ui_.columnGap);
            bottom_ = ComputeBottomMargin(dc, work, c.device, ui, ReadSigned(ui_.topMargin),
                                          ReadUnsigned(ui_.linesPerPage), ReadSigned(ui_.lineSpace), gap);
            right_ = ComputeRightMargin(dc, work, c.device, ui, ReadSigned(ui_.leftMargin),
                                        ReadUnsigned(ui_.charsPerLine), letterSpace, work.Dangumi, gap);
        } else {
            bottom_.reset();
            right_.reset();
        }
        ShowDerived(ui_.bottomMargin, ui_.bottomWarning, bottom_);
        ShowDerived(ui_.rightMargin, ui_.rightWarning, right_);
        host_.RefreshPreview();
    }

    // A negative margin means the text runs off the paper: shown in red with a warning sign.
    void ShowDerived(QLabel* value, QLabel* warning, std::optional<int> mm) {
        const bool off = mm && *mm < 0;
        value->setText(mm ? QString::number(*mm) : QString());
        value->setStyleSheet(off ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
        const QString tip = off ? QCoreApplication::translate("lumeko::Dialogs", "テキストが用紙からはみ出します") : QString();
        value->setToolTip(tip);
        warning->setToolTip(tip);
        if (off) {
            const int size = fontMetrics().height();
            warning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
        } else {
            warning->clear();
        }
    }

    void Accept() {
        StyleValues& work = Work();
        work.Length = ReadUnsigned(ui_.linesPerPage);
        if (work.Justification == 0) work.LetterSpace = ReadSigned(ui_.letterSpace);
        work.TopMargin = ReadSigned(ui_.topMargin);
        work.LeftMargin = ReadSigned(ui_.leftMargin);
        work.TabStop = ReadUnsigned(ui_.tabStop);
        if (work.Dangumi != 0) work.DankanMargin = ReadSigned(ui_.columnGap);
        accept();
    }

    DialogHost& host_;
    StyleValues draft_;
    DraftHost subHost_;
    ShownDraft shown_;
    // The printer's settings record for Cancel: as the dialog found it, or as the printer
    // setup opened from here left it.
    PrinterSettings keptSettings_;
    ::Ui::Layout ui_;
    std::optional<int> bottom_;
    std::optional<int> right_;
    bool filling_ = false;
};

}  // namespace

const char kNoFittingSizeMessage[] = LUMEKO_TEXT("lumeko::Dialogs", "どの文字の大きさでも、この行数と文字数は用紙に収まりません。");

int RunLayoutDialog(DialogHost& host) {
    LayoutDialog dialog(host, host.window());
    const int result = dialog.exec();
    if (result != QDialog::Accepted && result != kClosedByWindow) return 0;
    host.Commit(dialog.Draft());
    return 1;
}

}  // namespace lumeko
