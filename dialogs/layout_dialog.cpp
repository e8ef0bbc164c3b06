// The layout dialog: edits the page layout of the working style while the preview follows,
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

// The host the sub-dialogs run over: the same context and follow-ups, with the layout
// dialog as their parent window so that they stack above it.
class SubDialogHost final : public DialogHost {
public:
    SubDialogHost(DialogHost& host, QWidget* window) : host_(host), window_(window) {}
    Context& context() override { return host_.context(); }
    SettingsStore& store() override { return host_.store(); }
    const StyleLoadHooks& loadHooks() override { return host_.loadHooks(); }
    QWidget* window() override { return window_; }
    void RefreshPreview() override { host_.RefreshPreview(); }
    void Recount() override { host_.Recount(); }
    void UpdateTitle() override { host_.UpdateTitle(); }
    void ShowHelp(int topic) override { host_.ShowHelp(topic); }
    int NotBuilt(std::string_view what) override { return host_.NotBuilt(what); }
    int SaveOptions(bool startupShown) override { return host_.SaveOptions(startupShown); }

private:
    DialogHost& host_;
    QWidget* window_;
};

// The twelve values Cancel puts back.
struct OpeningValues {
    int32_t Width, TopMargin, LeftMargin, Dangumi, DankanMargin, Fukurotoji, DoubleSide,
        LetterSpace, EvenPageMargin, Length, LineSpace, TabStop;

    static OpeningValues Of(const StyleValues& s) {
        return {s.Width,      s.TopMargin,   s.LeftMargin,     s.Dangumi, s.DankanMargin,
                s.Fukurotoji, s.DoubleSide,  s.LetterSpace,    s.EvenPageMargin,
                s.Length,     s.LineSpace,   s.TabStop};
    }
    void PutBack(StyleValues& s) const {
        s.Width = Width;
        s.TopMargin = TopMargin;
        s.LeftMargin = LeftMargin;
        s.Dangumi = Dangumi;
        s.DankanMargin = DankanMargin;
        s.Fukurotoji = Fukurotoji;
        s.DoubleSide = DoubleSide;
        s.LetterSpace = LetterSpace;
        s.EvenPageMargin = EvenPageMargin;
        s.Length = Length;
        s.LineSpace = LineSpace;
        s.TabStop = TabStop;
    }
};

class LayoutDialog final : public QDialog {
public:
    LayoutDialog(DialogHost& host, QWidget* parent)
        : QDialog(parent), host_(host), subHost_(host, this) {
        ui_.setupUi(this);
        OneTabStopPerRadioGroup(this);
        filling_ = true;
        StyleValues& work = Work();
        setWindowTitle(CaptionWithStyle(LUMEKO_TEXT("lumeko::Dialogs", "印刷レイアウト"), work));

        ui_.c3014->addItems({QCoreApplication::translate("lumeko::Dialogs", "そのまま"),
                             QCoreApplication::translate("lumeko::Dialogs", "左右逆"),
                             QCoreApplication::translate("lumeko::Dialogs", "上下逆")});
        ui_.c3013->addItems({QCoreApplication::translate("lumeko::Dialogs", "しない"),
                             QCoreApplication::translate("lumeko::Dialogs", "縦割り"),
                             QCoreApplication::translate("lumeko::Dialogs", "横割り")});
        ui_.c3014->setCurrentIndex(work.EvenPageMargin >= 0 && work.EvenPageMargin < 3 ? work.EvenPageMargin : -1);
        ui_.c3013->setCurrentIndex(work.Fukurotoji >= 0 && work.Fukurotoji < 3 ? work.Fukurotoji : -1);
        CheckColumns();
        QRadioButton* sides[] = {ui_.c421, ui_.c422, ui_.c423};
        for (int i = 0; i < 3; ++i) sides[i]->setChecked(work.DoubleSide == i);

        for (const Field& f : Fields()) {
            if (f.value == &StyleValues::LetterSpace || f.value == &StyleValues::DankanMargin) continue;
            f.edit->setText(ValueText(f, work.*f.value));
        }
        RefreshLetterSpace();
        RefreshGap();
        FillPaper();
        opening_ = OpeningValues::Of(work);
        openingPaper_ = {work.PaperSize, work.PaperOrient};

        for (const Field& f : Fields()) {
            f.arrows->SetBuddy(f.edit);
            connect(f.edit, &QLineEdit::textEdited, this, [this, f] { Typed(f); });
            connect(f.arrows, &UpDownArrows::Stepped, this, [this, f](int delta) { Spin(f, delta); });
        }
        QRadioButton* columns[] = {ui_.c415, ui_.c416, ui_.c417, ui_.c418};
        for (int i = 0; i < 4; ++i)
            connect(columns[i], &QRadioButton::clicked, this, [this, i] { ChooseColumns(i); });
        for (int i = 0; i < 3; ++i)
            connect(sides[i], &QRadioButton::clicked, this, [this, i] { Work().DoubleSide = i; });
        connect(ui_.c3013, &QComboBox::activated, this, [this](int i) { ChooseBagBinding(i); });
        connect(ui_.c3014, &QComboBox::activated, this, [this](int i) { ChooseEvenPageMargin(i); });
        connect(ui_.c1049, &QPushButton::clicked, this, [this] { Centre(ui_.c407, &StyleValues::TopMargin, bottom_); });
        connect(ui_.c1054, &QPushButton::clicked, this, [this] { Centre(ui_.c409, &StyleValues::LeftMargin, right_); });
        connect(ui_.c3020, &QComboBox::activated, this, [this](int i) {
            ChoosePaper(int16_t(ui_.c3020->itemData(i).toInt()), Work().PaperOrient);
        });
        connect(ui_.c3021, &QComboBox::activated, this, [this](int i) {
            ChoosePaper(Work().PaperSize, i == 1 ? kLandscape : kPortrait);
        });
        connect(ui_.c3022, &QPushButton::clicked, this, [this] { FitToPaper(); });
        connect(ui_.c3002, &QPushButton::clicked, this, [this] { ChooseFont(); });
        connect(ui_.c3004, &QPushButton::clicked, this, [this] { RunSubDialog(RunHeaderDialog, true); });
        connect(ui_.c3008, &QPushButton::clicked, this, [this] { RunSubDialog(RunFilterDialog, true); });
        connect(ui_.c3006, &QPushButton::clicked, this, [this] { RunSubDialog(RunPrinterSetupDialog, true); });
        connect(ui_.c3000, &QPushButton::clicked, this, [this] { RunSubDialog(RunInjihoseiDialog, false); });
        connect(ui_.c1, &QPushButton::clicked, this, [this] { Accept(); });
        connect(ui_.c2, &QPushButton::clicked, this, &QDialog::reject);
        connect(ui_.c9, &QPushButton::clicked, this, [this] { host_.ShowHelp(kLayoutHelpTopic); });

        filling_ = false;
        Recompute();
    }

    // Cancel and Esc put the opening values back; what the sub-dialogs changed stays.
    void reject() override {
        opening_.PutBack(Work());
        // The paper and a fitted font chosen here go back too (a font chosen in the font
        // dialog stays, as that dialog's own choice).
        if (fontBeforeFit_) Work().TextFont = *fontBeforeFit_;
        const auto [size, orient] = openingPaper_;
        if (size != Work().PaperSize || orient != Work().PaperOrient)
            ApplyPaper(size, orient);
        else if (fontBeforeFit_)
            RebuildStyleFonts(host_.context().device, Work());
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
        return {{{ui_.c401, ui_.c1019, &StyleValues::Width, true},
                 {ui_.c402, ui_.c1020, &StyleValues::Length, true},
                 {ui_.c399, ui_.c1028, &StyleValues::LetterSpace, false},
                 {ui_.c404, ui_.c1033, &StyleValues::LineSpace, false},
                 {ui_.c410, ui_.c1040, &StyleValues::TabStop, true},
                 {ui_.c407, ui_.c1047, &StyleValues::TopMargin, false},
                 {ui_.c409, ui_.c1065, &StyleValues::LeftMargin, false},
                 {ui_.c420, ui_.c1024, &StyleValues::DankanMargin, false}}};
    }

    StyleValues& Work() { return host_.context().style.work; }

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
        QRadioButton* columns[] = {ui_.c415, ui_.c416, ui_.c417, ui_.c418};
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
        RefreshOptional(ui_.c399, ui_.c1028, ui_.letterLabel, Work().LetterSpace, Work().Justification == 0);
    }
    void RefreshGap() { RefreshOptional(ui_.c420, ui_.c1024, ui_.gapLabel, Work().DankanMargin, Work().Dangumi != 0); }

    void ChooseColumns(int index) {
        StyleValues& work = Work();
        work.Dangumi = index;
        // Bag binding lays out two halves, so it stays only with two columns.
        if (index != 1) {
            work.Fukurotoji = 0;
            ui_.c3013->setCurrentIndex(0);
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
        if (chosen) {
            fontBeforeFit_.reset();
            Recompute();
        }
    }

    // The paper list: the sheets the dialog knows, and the style's own when it is another.
    void FillPaper() {
        const StyleValues& work = Work();
        ui_.c3020->clear();
        for (const PaperChoice& p : kPaperChoices)
            ui_.c3020->addItem(QCoreApplication::translate("lumeko::Dialogs", p.name), int(p.code));
        if (!FindPaperChoice(work.PaperSize)) {
            const QString other = work.PaperSize == kPaperUser
                                      ? QCoreApplication::translate("lumeko::Dialogs", "ユーザー定義 (%1×%2 ミリ)").arg(work.PaperWidth / 10.0).arg(work.PaperLength / 10.0)
                                      : QCoreApplication::translate("lumeko::Dialogs", "その他 (%1)").arg(work.PaperSize);
            ui_.c3020->addItem(other, int(work.PaperSize));
        }
        ui_.c3020->setCurrentIndex(ui_.c3020->findData(int(work.PaperSize)));
        if (ui_.c3021->count() == 0) ui_.c3021->addItems({QCoreApplication::translate("lumeko::Dialogs", "縦"),
                                                     QCoreApplication::translate("lumeko::Dialogs", "横")});
        ui_.c3021->setCurrentIndex(work.PaperOrient == kLandscape ? 1 : 0);
    }

    // Another sheet or orientation: the printer takes it at once, as the printer setup would,
    // and the derived margins and the preview follow.
    void ChoosePaper(int16_t size, int16_t orient) {
        if (size == Work().PaperSize && orient == Work().PaperOrient) return;
        ApplyPaper(size, orient);
        FillPaper();
        Recompute();
        host_.UpdateTitle();
    }

    void ApplyPaper(int16_t size, int16_t orient) {
        Context& c = host_.context();
        StyleValues& work = c.style.work;
        PrinterSetupResult result;
        result.settings = c.printerSettings;
        if (result.settings.dmDeviceName.empty()) {
            result.settings.dmDeviceName = std::string(CutAtComma(FixedText(work.PrinterName)));
            result.settings.dmDefaultSource = work.PaperBin;
            result.settings.dmPaperLength = work.PaperLength;
            result.settings.dmPaperWidth = work.PaperWidth;
        }
        result.settings.dmPaperSize = size;
        result.settings.dmOrientation = orient;
        if (PrinterSetup(c, std::move(result)) != 0) {
            // No printer to take it: the style keeps the choice for the next load.
            work.PaperSize = size;
            work.PaperOrient = orient;
        }
        RebuildStyleFonts(c.device, work);
    }

    // Fit to paper: the largest font (and spacing) at which the lines and characters fit.
    void FitToPaper() {
        Context& c = host_.context();
        StyleValues& work = c.style.work;
        // The fields as typed are the values fitted.
        work.Width = ReadUnsigned(ui_.c401);
        work.Length = ReadUnsigned(ui_.c402);
        if (work.Justification == 0) work.LetterSpace = ReadSigned(ui_.c399);
        work.LineSpace = ReadSigned(ui_.c404);
        work.TopMargin = ReadSigned(ui_.c407);
        work.LeftMargin = ReadSigned(ui_.c409);
        if (work.Dangumi != 0) work.DankanMargin = ReadSigned(ui_.c420);
        const StyleFont before = work.TextFont;
        if (!FitStyleToPaper(c.device, UiOf(c), work)) {
            ShowError(UiOf(c), UiTextCp932("lumeko::Dialogs", kNoFittingSizeMessage));
            return;
        }
        if (!fontBeforeFit_) fontBeforeFit_ = before;
        if (work.Justification == 0) ui_.c399->setText(QString::number(work.LetterSpace));
        ui_.c404->setText(QString::number(work.LineSpace));
        Recompute();
        host_.UpdateTitle();
    }

    void RunSubDialog(int (*run)(DialogHost&), bool changesMargins) {
        run(subHost_);
        if (changesMargins) {
            RefreshLetterSpace();
            Recompute();
        }
        host_.UpdateTitle();
    }

    // The derived margins from the fields (an empty field counts as 0), then the preview.
    void Recompute() {
        if (filling_) return;
        Context& c = host_.context();
        StyleValues& work = c.style.work;
        const int32_t letterSpace = work.Justification == 0 ? ReadSigned(ui_.c399) : 0;
        if (c.device.PrinterDC) {
            Ui& ui = UiOf(c);
            DeviceContext& dc = *c.device.PrinterDC;
            const int32_t gap = ReadSigned(ui_.c420);
            bottom_ = ComputeBottomMargin(dc, work, c.device, ui, ReadSigned(ui_.c407),
                                          ReadUnsigned(ui_.c402), ReadSigned(ui_.c404), gap);
            right_ = ComputeRightMargin(dc, work, c.device, ui, ReadSigned(ui_.c409),
                                        ReadUnsigned(ui_.c401), letterSpace, work.Dangumi, gap);
        } else {
            bottom_.reset();
            right_.reset();
        }
        ShowDerived(ui_.c412, ui_.bottomWarning, bottom_);
        ShowDerived(ui_.c411, ui_.rightWarning, right_);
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
        work.Length = ReadUnsigned(ui_.c402);
        if (work.Justification == 0) work.LetterSpace = ReadSigned(ui_.c399);
        work.TopMargin = ReadSigned(ui_.c407);
        work.LeftMargin = ReadSigned(ui_.c409);
        work.TabStop = ReadUnsigned(ui_.c410);
        if (work.Dangumi != 0) work.DankanMargin = ReadSigned(ui_.c420);
        accept();
    }

    DialogHost& host_;
    SubDialogHost subHost_;
    ::Ui::Layout ui_;
    OpeningValues opening_{};
    std::optional<int> bottom_;
    std::optional<int> right_;
    bool filling_ = false;
    std::pair<int16_t, int16_t> openingPaper_{};  // PaperSize, PaperOrient
    std::optional<StyleFont> fontBeforeFit_;
};

}  // namespace

const char kNoFittingSizeMessage[] = LUMEKO_TEXT("lumeko::Dialogs", "どの文字の大きさでも、この行数と文字数は用紙に収まりません。");

int RunLayoutDialog(DialogHost& host) {
    LayoutDialog dialog(host, host.window());
    const int result = dialog.exec();
    return result == QDialog::Accepted || result == kClosedByWindow ? 1 : 0;
}

}  // namespace lumeko
