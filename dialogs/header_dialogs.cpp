// The header and footer dialogs and the text font.
#include "dialogs/header_dialogs.h"

#include <algorithm>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "decor/macros.h"
#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "dialogs/radio_groups.h"
#include "dialogs/updown_arrows.h"
#include "job/context.h"
#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "engine/geometry.h"
#include "settings/store.h"
#include "ui_Header.h"
#include "ui_SetFooter.h"
#include "ui_SetHeader.h"

namespace lumeko {
namespace {

// Runs the dialogs for a style's header, footer, text border and text font. HeaderDialog edits a
// draft and opens the header or footer dialog on a DraftHost made from that draft. SetHeaderDialog
// serves both sides: a TwinSetup table gives it the control numbers and ValuesOf the style fields.
// OK commits the draft, and Cancel rebuilds the fonts from the values the host holds. Two edits in
// SetHeaderDialog do not wait for OK: a chosen font is committed at once, and an updated letter
// goes straight into the options.
constexpr int kHeaderHelpTopic = 996;
constexpr int kConfirmFormatBytes = 259;  // what the confirmation takes of the format box

// The macro buttons: the text each inserts and its numbers in the header and footer twins.
struct MacroButton {
    const char* text;
    int header;
    int footer;
};
// The footer numbers do not follow from the header ones by a fixed offset: "%y" is 1000 and 2000,
// but "%s" is 1072 and 2006. Both are therefore listed for each button.
constexpr MacroButton kMacroButtons[] = {
    {"%y", 1000, 2000}, {"%Y", 1007, 2007}, {"%g", 1014, 2014}, {"%m", 1001, 2001},
    {"%d", 1008, 2008}, {"%w", 1015, 2015}, {"%N", 1002, 2002}, {"%W", 1009, 2009},
    {"%H", 1003, 2003}, {"%M", 1010, 2010}, {"%S", 1016, 2016}, {"%h", 1004, 2004},
    {"%n", 1011, 2011}, {"%f", 1005, 2005}, {"%F", 1012, 2012}, {"%u", 1018, 1075},
    {"%s", 1072, 2006}, {"%t", 1074, 2013}, {"%p", 1006, 2018}, {"%P", 1013, 2019},
    {"|", 1017, 2017},
};

// The numbers and values of one twin.
struct TwinSetup {
    const char* caption;
    const char* confirmCaption;  // CP932 is made from it at use
    // The name under which ReadStyleFormText looks up this side's format in the stored styles.
    const char* formValueName;
    int helpTopic;
    int form, list, margin, marginArrows, rules[3], width, widthArrows;
    int letters, keyword, posKey, posRef, lenRef, caseFlag, insert, update, font, confirm;
};
// The values are matched to TwinSetup by position: 405 is form, 515 list, 513 margin, 1051
// marginArrows. A field added to the struct needs its number at the same place in both twins.
// Swapped numbers still compile, but Find returns nullptr when the control has another type.
constexpr TwinSetup kHeaderTwin = {LUMEKO_TEXT("lumeko::Dialogs", "ヘッダ設定"), LUMEKO_TEXT("lumeko::Dialogs", "ヘッダ確認"), "HeaderForm", 995,
                                  405, 515, 513, 1051, {1027, 1031, 1037}, 1045, 1022,
                                  1066, 408, 1068, 1071, 1076, 1078, 1081, 1084, 1069, 520};
constexpr TwinSetup kFooterTwin = {LUMEKO_TEXT("lumeko::Dialogs", "フッタ設定"), LUMEKO_TEXT("lumeko::Dialogs", "フッタ確認"), "FooterForm", 994,
                                  1070, 516, 514, 1042, {2022, 2023, 2024}, 2025, 1057,
                                  1089, 1091, 1093, 1073, 1079, 1082, 1085, 1087, 2032, 521};

// The values a twin edits in the working copy.
struct TwinValues {
    // These are references into the StyleValues given to ValuesOf: assigning through them changes
    // that style, and they must not outlive it.
    char (&form)[kStyleTextSize];
    int32_t& margin;
    int32_t& keisen;
    int32_t& keisenWidth;
    StyleFont& font;
};
// The format field a twin edits, for its full text.
constexpr char (StyleValues::*FormField(bool footer))[kStyleTextSize] {
    // FullText and SetFullText take the member pointer together with the style, so the array
    // reference in TwinValues would not do for them.
    return footer ? &StyleValues::FooterForm : &StyleValues::HeaderForm;
}
TwinValues ValuesOf(StyleValues& w, bool footer) {
    if (footer) return {w.FooterForm, w.FooterMargin, w.FooterKeisen, w.FooterKeisenWidth, w.FooterFont};
    return {w.HeaderForm, w.HeaderMargin, w.HeaderKeisen, w.HeaderKeisenWidth, w.HeaderFont};
}

}  // namespace

// ---- Header -------------------------------------------------------------------------------

HeaderDialog::HeaderDialog(DialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host), draft_(host.CurrentValues()), shown_(host, draft_),
      ui_(std::make_unique<::Ui::Header>()), chooseFont_(ChooseFontInDialog) {
    ui_->setupUi(this);
    NameControlsForAccessibility(this);
    const StyleValues& w = draft_;
    setWindowTitle(CaptionWithStyle(LUMEKO_TEXT("lumeko::Dialogs", "ヘッダ・フッタ"), w));
    // Only the value 1 counts as on. Another non-zero value shows an unticked box, and OK then
    // stores 0.
    ui_->printHeader->setChecked(w.HeaderPrint == 1);
    ui_->printFooter->setChecked(w.FooterPrint == 1);
    ui_->evenPageHeader->setChecked(w.EvenPageHeader == 1);
    ui_->textBorder->setChecked(w.TextBorder == 1);
    // The counters must be loaded before RefreshFrame, which shows them.
    marginCounter_ = w.TextBorderMargin;
    widthCounter_ = w.TextBorderWidth;
    ui_->textBorderMarginArrows->SetBuddy(ui_->textBorderMargin);
    ui_->textBorderWidthArrows->SetBuddy(ui_->textBorderWidth);
    RefreshFrame();

    connect(ui_->textBorder, &QCheckBox::clicked, this, [this] { RefreshFrame(); });
    // While the frame is off the corner box only shows that, in its third state.
    connect(ui_->roundCorners, &QCheckBox::clicked, this, [this] {
        // Qt has already moved the box to its next state when clicked arrives, so the third state
        // is put back. Setting it from code does not emit clicked, so this does not call itself.
        if (!ui_->textBorder->isChecked()) ui_->roundCorners->setCheckState(Qt::PartiallyChecked);
    });
    connect(ui_->textBorderMarginArrows, &UpDownArrows::Stepped, this,
            [this](int delta) { StepFrame(ui_->textBorderMargin, marginCounter_, delta); });
    connect(ui_->textBorderWidthArrows, &UpDownArrows::Stepped, this,
            [this](int delta) { StepFrame(ui_->textBorderWidth, widthCounter_, delta); });
    connect(ui_->headerSettings, &QPushButton::clicked, this, [this] { RunTwin(false); });
    connect(ui_->footerSettings, &QPushButton::clicked, this, [this] { RunTwin(true); });
    connect(ui_->okButton, &QPushButton::clicked, this, [this] { Accept(); });
    // The base class's member is named, but the call is virtual and reaches HeaderDialog::reject,
    // which restores the fonts.
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->helpButton, &QPushButton::clicked, this, [this] { host_.ShowHelp(kHeaderHelpTopic); });
    resize(sizeHint());
}

// Defined here because the unique_ptr needs the complete Ui::Header to delete it.
HeaderDialog::~HeaderDialog() = default;

// Turning the frame off and on again brings the corners back from the draft but the margin and
// width from the counters, so steps made with the arrows survive the toggle while a changed corner
// box does not.
void HeaderDialog::RefreshFrame() {
    const StyleValues& w = draft_;
    if (ui_->textBorder->isChecked()) {
        ui_->roundCorners->setTristate(false);
        ui_->roundCorners->setChecked(w.TextBorderRound == 1);
        ui_->textBorderMargin->setText(Unsigned(marginCounter_));
        ui_->textBorderWidth->setText(Unsigned(widthCounter_));
    } else {
        ui_->roundCorners->setTristate(true);
        ui_->roundCorners->setCheckState(Qt::PartiallyChecked);
        ui_->textBorderMargin->clear();
        ui_->textBorderWidth->clear();
    }
}

void HeaderDialog::StepFrame(QLineEdit* field, int32_t& counter, int delta) {
    if (!ui_->textBorder->isChecked()) return;
    // The step starts from the counter, not from the text in the field: with a counter of 2, a
    // step up shows 3 whatever was typed.
    counter = StepValue(counter, delta, true);
    field->setText(Unsigned(counter));
}

void HeaderDialog::RunTwin(bool footer) {
    DraftHost twinHost(host_, this, draft_);
    SetHeaderDialog twin(twinHost, footer, this);
    // Passes on this dialog's own chooser, so a replacement for the font dialog also serves the
    // twin.
    twin.SetFontChooser(chooseFont_);
    twin.exec();
    // Done whatever exec returned, because a font chosen in the twin is committed even when the
    // twin is cancelled.
    host_.RefreshPreview();
}

void HeaderDialog::Accept() {
    StyleValues& w = draft_;
    w.HeaderPrint = ui_->printHeader->isChecked() ? 1 : 0;
    w.FooterPrint = ui_->printFooter->isChecked() ? 1 : 0;
    w.EvenPageHeader = ui_->evenPageHeader->isChecked() ? 1 : 0;
    w.TextBorder = ui_->textBorder->isChecked() ? 1 : 0;
    // With the frame off the fields are empty and the corner box is in its third state. Reading
    // them would store zeros, so the draft keeps its old frame values.
    if (w.TextBorder) {
        w.TextBorderRound = ui_->roundCorners->checkState() == Qt::Checked ? 1 : 0;
        w.TextBorderMargin = ReadUnsignedField(ui_->textBorderMargin->text());
        w.TextBorderWidth = ReadUnsignedField(ui_->textBorderWidth->text());
    }
    host_.Commit(draft_);
    accept();
}

// The heights go back to those of the style kept, with what the header and footer dialogs
// stored.
void HeaderDialog::reject() {
    // Esc and the close box arrive here as well as the Cancel button, since QDialog sends them
    // through reject.
    RebuildStyleFonts(host_.context().device, host_.CurrentValues());
    QDialog::reject();
}

int RunHeaderDialog(DialogHost& host) {
    HeaderDialog dialog(host, host.window());
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 0;
    host.UpdateTitle();
    return result;
}

// ---- SetHeader, SetFooter -----------------------------------------------------------------

struct SetHeaderDialog::Controls {
    // Plain pointers to widgets the dialog owns as their Qt parent, and to one of the two constant
    // twin tables. Once SetUpControls has filled them, the other methods need not know which form
    // was loaded.
    const TwinSetup* setup;
    QLineEdit* form;
    QComboBox* list;
    QLineEdit* margin;
    UpDownArrows* marginArrows;
    QRadioButton* rules[3];
    QLineEdit* width;
    UpDownArrows* widthArrows;
    QComboBox* letters;
    QLineEdit* keyword;
    QLineEdit* posKey;
    QLineEdit* posRef;
    QLineEdit* lenRef;
    QCheckBox* caseFlag;
    QPushButton* insert;
    QPushButton* update;
    QPushButton* font;
    QPushButton* confirm;
};

// Loads one of the two generated forms and hands over to SetUpControls, which treats both alike.
// setupUi has to come first, as Find searches the children it creates.
SetHeaderDialog::SetHeaderDialog(DialogHost& host, bool footer, QWidget* parent)
    : QDialog(parent), host_(host), draft_(host.CurrentValues()), footer_(footer), c_(std::make_unique<Controls>()),
      chooseFont_(ChooseFontInDialog) {
    if (footer_) {
        footerUi_ = std::make_unique<::Ui::SetFooter>();
        footerUi_->setupUi(this);
        NameControlsForAccessibility(this);
    } else {
        headerUi_ = std::make_unique<::Ui::SetHeader>();
        headerUi_->setupUi(this);
        NameControlsForAccessibility(this);
    }
    OneTabStopPerRadioGroup(this);
    SetUpControls();
}

SetHeaderDialog::~SetHeaderDialog() = default;

void SetHeaderDialog::SetUpControls() {
    const TwinSetup& s = footer_ ? kFooterTwin : kHeaderTwin;
    Controls& c = *c_;
    c.setup = &s;
    // Find gives nullptr for a number the form lacks or a control of another type, and the
    // pointers are used below without a test. The twin table must therefore match the form
    // exactly.
    c.form = Find<QLineEdit>(this, s.form);
    c.list = Find<QComboBox>(this, s.list);
    c.margin = Find<QLineEdit>(this, s.margin);
    c.marginArrows = Find<UpDownArrows>(this, s.marginArrows);
    for (int i = 0; i < 3; ++i) c.rules[i] = Find<QRadioButton>(this, s.rules[i]);
    c.width = Find<QLineEdit>(this, s.width);
    c.widthArrows = Find<UpDownArrows>(this, s.widthArrows);
    c.letters = Find<QComboBox>(this, s.letters);
    c.keyword = Find<QLineEdit>(this, s.keyword);
    c.posKey = Find<QLineEdit>(this, s.posKey);
    c.posRef = Find<QLineEdit>(this, s.posRef);
    c.lenRef = Find<QLineEdit>(this, s.lenRef);
    c.caseFlag = Find<QCheckBox>(this, s.caseFlag);
    c.insert = Find<QPushButton>(this, s.insert);
    c.update = Find<QPushButton>(this, s.update);
    c.font = Find<QPushButton>(this, s.font);
    c.confirm = Find<QPushButton>(this, s.confirm);

    Context& context = host_.context();
    StyleValues& w = draft_;
    TwinValues v = ValuesOf(w, footer_);
    setWindowTitle(CaptionWithStyle(s.caption, w));

    // The formats of every stored style (not the working copy), each once per style, sorted
    // as the list shows them; none is chosen until the user chooses one.
    QStringList formats;
    for (int slot : StoredStyleSlots(host_.store(), context.options.MaxStyleNumber)) {
        const std::string form = ReadStyleFormText(host_.store(), slot, s.formValueName);
        if (!form.empty()) formats << QString::fromStdString(form);
    }
    // Formats that differ only in case, such as "%f" and "%F", compare equal here; the stable sort
    // keeps them in the order they were read.
    std::stable_sort(formats.begin(), formats.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    c.list->addItems(formats);
    // Filling an empty combo box selects its first entry, so the choice has to be cleared
    // afterwards.
    c.list->setCurrentIndex(-1);

    c.form->setText(QString::fromStdString(FullText(w, FormField(footer_))));
    // Starting at the end makes a macro button append to the format until the user has placed the
    // cursor.
    insertAt_ = static_cast<int>(c.form->text().size());
    c.form->setCursorPosition(insertAt_);
    for (char letter = 'A'; letter <= 'Z'; ++letter) c.letters->addItem(QStringLiteral("#%1").arg(QChar(letter)));
    c.letters->setCurrentIndex(0);
    // Called directly because the signals of the letter list are not connected yet.
    ShowLetter(0);

    marginCounter_ = v.margin;
    c.margin->setText(QString::number(marginCounter_));
    // ruleKind_ indexes the three radio buttons, so it must stay within 0 to 2. A stored 7 becomes
    // 2, and OK then writes the 2.
    ruleKind_ = std::clamp(v.keisen, 0, 2);
    widthCounter_ = v.keisenWidth;
    c.rules[ruleKind_]->setChecked(true);
    RefreshWidth();
    c.marginArrows->SetBuddy(c.margin);
    c.widthArrows->SetBuddy(c.width);

    // The insertion point of the macro buttons: the end of the selection while the box had
    // the focus (the box drops its selection when a button takes the focus).
    auto track = [this] {
        QLineEdit* f = c_->form;
        if (!f->hasFocus()) return;
        // With characters 2 to 5 selected the point is 5: a macro goes in after the selection and
        // does not replace it.
        insertAt_ = f->hasSelectedText() ? f->selectionEnd() : f->cursorPosition();
    };
    connect(c.form, &QLineEdit::cursorPositionChanged, this, track);
    connect(c.form, &QLineEdit::selectionChanged, this, track);
    connect(c.form, &QLineEdit::textChanged, this, [this] {
        // A text set without the focus may be shorter than the old one: a point at 12 moves back
        // to 5 when the new text has 5 characters.
        if (!c_->form->hasFocus()) insertAt_ = std::min<int>(insertAt_, c_->form->text().size());
    });

    connect(c.list, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) {
            c_->form->setText(c_->list->itemText(index));
            insertAt_ = static_cast<int>(c_->form->text().size());
        }
    });
    connect(c.marginArrows, &UpDownArrows::Stepped, this, [this](int delta) {
        // The margin is signed and may step below 0, unlike the width, which StepValue stops at 0.
        marginCounter_ = StepValue(marginCounter_, delta, false);
        c_->margin->setText(QString::number(marginCounter_));
    });
    connect(c.widthArrows, &UpDownArrows::Stepped, this, [this](int delta) {
        if (ruleKind_ == 0) return;
        widthCounter_ = StepValue(widthCounter_, delta, true);
        c_->width->setText(Unsigned(widthCounter_));
    });
    for (int i = 0; i < 3; ++i)
        connect(c.rules[i], &QRadioButton::clicked, this, [this, i] { SetRuleKind(i); });

    for (const MacroButton& m : kMacroButtons) {
        QAbstractButton* b = Find<QAbstractButton>(this, footer_ ? m.footer : m.header);
        const QString text = QString::fromUtf8(m.text);
        connect(b, &QAbstractButton::clicked, this, [this, text] { InsertMacroText(text); });
    }
    connect(c.letters, &QComboBox::currentIndexChanged, this, [this](int index) { ShowLetter(index); });
    // currentIndexChanged stays silent when the user picks the letter already shown. activated
    // still comes, and reloads the stored values over edits not yet written with the update
    // button.
    connect(c.letters, &QComboBox::activated, this, [this](int index) { ShowLetter(index); });
    connect(c.insert, &QPushButton::clicked, this, [this] {
        // An index of -1, no choice, falls back to the first letter; index 2 gives "#C".
        const int index = std::max(0, c_->letters->currentIndex());
        InsertMacroText(QStringLiteral("#%1").arg(QChar('A' + index)));
    });
    connect(c.update, &QPushButton::clicked, this, [this] { UpdateLetter(); });
    connect(c.font, &QPushButton::clicked, this, [this] { ChooseFont(); });
    connect(c.confirm, &QPushButton::clicked, this, [this] {
        const std::string text = ConfirmationText();
        UiOf(host_.context())
            .Message(Utf8ToCp932(text), UiTextCp932("lumeko::Dialogs", c_->setup->confirmCaption), MessageIcon::None, Buttons::Ok,
                     Answer::Ok);
    });
    // The numbers 1, 2 and 9 are the same in both forms, so they are not part of TwinSetup.
    connect(Find<QPushButton>(this, 1), &QPushButton::clicked, this, [this] { Accept(); });
    connect(Find<QPushButton>(this, 2), &QPushButton::clicked, this, &QDialog::reject);
    connect(Find<QPushButton>(this, 9), &QPushButton::clicked, this,
            [this] { host_.ShowHelp(c_->setup->helpTopic); });
    // The size the filled dialog asks for (a window is otherwise kept to two thirds of the
    // screen, which would squeeze it on a small or scaled screen).
    resize(sizeHint());
}

void SetHeaderDialog::InsertMacroText(const QString& text) {
    QLineEdit* f = c_->form;
    const QString old = f->text();
    // Taken before setText, which moves the cursor and can change insertAt_ through the handlers.
    // With "Page " and the point at 5, inserting "%p" gives "Page %p" and leaves the point at 7.
    const int at = std::clamp(insertAt_, 0, static_cast<int>(old.size()));
    f->setText(old.left(at) + text + old.mid(at));
    // This focus reason does not select the whole text as a Tab would, so the next typed character
    // does not replace the format.
    f->setFocus(Qt::OtherFocusReason);
    f->setCursorPosition(at + static_cast<int>(text.size()));
    // Set last, so that the result does not depend on what the cursor and focus signals stored on
    // the way.
    insertAt_ = at + static_cast<int>(text.size());
}

void SetHeaderDialog::ShowLetter(int index) {
    if (index < 0 || index >= kBodyReferenceCount) return;
    const BodyReference& r = host_.context().options.HeaderMacro[index];
    c_->keyword->setText(QString::fromStdString(FullKeyword(r)));
    c_->posKey->setText(Unsigned(r.PosKey));
    c_->posRef->setText(Unsigned(r.PosRef));
    c_->lenRef->setText(Unsigned(r.LenRef));
    c_->caseFlag->setChecked(r.LSflag == 1);
}

// Writes the fields into the options' entry for the chosen letter and saves the options straight
// away. The entry is not part of the draft, so Cancel does not take it back.
void SetHeaderDialog::UpdateLetter() {
    const int index = c_->letters->currentIndex();
    if (index < 0 || index >= kBodyReferenceCount) return;
    Context& context = host_.context();
    BodyReference& r = context.options.HeaderMacro[index];
    SetFullKeyword(r, c_->keyword->text().toStdString());
    // Columns count from 1: anything below, or not a number, is the first column.
    const int32_t posKey = ReadSignedField(c_->posKey->text());
    const int32_t posRef = ReadSignedField(c_->posRef->text());
    r.PosKey = posKey < 1 ? 1 : posKey;
    r.PosRef = posRef < 1 ? 1 : posRef;
    r.LenRef = ReadUnsignedField(c_->lenRef->text());
    r.LSflag = c_->caseFlag->isChecked() ? 1 : 0;
    host_.SaveOptions(false);
}

void SetHeaderDialog::ChooseFont() {
    Context& context = host_.context();
    StyleValues& w = draft_;
    StyleFont& font = ValuesOf(w, footer_).font;
    std::optional<LogFont> chosen = chooseFont_(this, font, context);
    if (!chosen) return;
    // The draft takes the font too; otherwise a later OK would commit the old one over it. The
    // measuring below also reads it from the draft.
    font = *chosen;
    if (context.device.PrinterDC)
        MeasureHeaderFooterFont(*context.device.PrinterDC, w, context.device, footer_ ? 1 : 0);
    // The chosen font is stored at once, the dialog's Cancel keeps it.
    StyleValues kept = host_.CurrentValues();
    // The base is the host's values, not the draft, so a margin or format still being edited is
    // not stored along with the font.
    ValuesOf(kept, footer_).font = *chosen;
    host_.Commit(kept);
}

// widthCounter_ is left alone: choosing kind 0 empties the field, and going back to another kind
// shows the same width again.
void SetHeaderDialog::SetRuleKind(int kind) {
    ruleKind_ = kind;
    RefreshWidth();
}

void SetHeaderDialog::RefreshWidth() {
    if (ruleKind_ != 0)
        c_->width->setText(Unsigned(widthCounter_));
    else
        c_->width->clear();
}

// Builds the text for the confirmation box: cuts the typed format to size, refreshes the page
// count, time and file fields, expands the macros for the current page and joins the three parts.
// The format comes from the edit box, so it need not have been accepted first.
std::string SetHeaderDialog::ConfirmationText() {
    Context& context = host_.context();
    // The typed format with every character, as much of it as the CP932 bytes of the box held
    // (a character takes its cells, as a CP932 character its bytes).
    TextString format = Utf8ToChars(c_->form->text().toStdString());
    {
        size_t n = 0;
        // Counts cells, with at least 1 for a character that has none. For two-cell characters 129
        // make 258 and the next would make 260, over 259, so 129 are kept.
        int taken = 0;
        while (n < format.size() && taken + std::max(CharCells(format[n]), 1) <= kConfirmFormatBytes)
            taken += std::max(CharCells(format[n++]), 1);
        format.resize(n);
    }
    // Page totals and body references as a count of the document now finds them.
    host_.Recount();
    context.macroFields.TimeStamp = PassTime(context);
    PrepareDateFields(context.macroFields);
    PrepareFileFields(context.macroFields, context.shell.CurrentFile);

    // The page numbers are those of the count, which is of the working copy.
    const StyleValues& w = context.style.work;
    const int32_t sheet = context.shell.CurrentPage;
    ExpansionValues values;
    values.CurrentFile = ShownPath(context.shell, context.shell.CurrentFile);
    // With Fukurotoji set a sheet counts as two pages and the first of them is used: sheet 3 gives
    // 2 * 3 - 1 = 5. The total must then be the logical count to match.
    values.DisplayedPage = w.Fukurotoji != 0 ? 2 * sheet - 1 : sheet;
    values.PageTotal = w.Fukurotoji != 0 ? context.composer.LogicalPageCount : context.shell.PageCount;
    // Left and right as the page shown would have them.
    values.LogicalPage = values.DisplayedPage;
    values.EvenPageHeader = w.EvenPageHeader;
    values.References = &context.options.HeaderMacro;
    const ExpandedFormat parts = ExpandFormat(format, context.macroFields, values);
    // The gaps stand even when a part is empty, so a format with only a centre part starts with
    // ten spaces.
    const std::string gap(10, ' ');
    return CharsToUtf8(parts.Left) + gap + CharsToUtf8(parts.Centre) + gap + CharsToUtf8(parts.Right) + "  ";
}

void SetHeaderDialog::Accept() {
    StyleValues& w = draft_;
    TwinValues v = ValuesOf(w, footer_);
    SetFullText(w, FormField(footer_), c_->form->text().toStdString());
    // Read from the field and not from marginCounter_, so a typed margin counts as well as a
    // stepped one.
    v.margin = ReadSignedField(c_->margin->text());
    v.keisen = ruleKind_;
    // For kind 0 the field is empty and would read as 0; skipping it keeps the stored width for
    // when a rule is chosen again.
    if (ruleKind_ != 0) v.keisenWidth = ReadUnsignedField(c_->width->text());
    host_.Commit(draft_);
    accept();
}

// The heights go back to the style kept, a font chosen here with it.
void SetHeaderDialog::reject() {
    RebuildStyleFonts(host_.context().device, host_.CurrentValues());
    QDialog::reject();
}

int RunSetHeaderDialog(DialogHost& host, bool footer) {
    SetHeaderDialog dialog(host, footer, host.window());
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 0;
    // Also after a cancel, because choosing a font may already have committed a change to the
    // style.
    host.UpdateTitle();
    return result;
}

// ---- Text font ----------------------------------------------------------------------------

int RunFontDialog(DialogHost& host, const FontChooser& choose) {
    Context& context = host.context();
    StyleValues draft = host.CurrentValues();
    std::optional<LogFont> chosen = choose(host.window(), draft.TextFont, context);
    // Leaving here keeps the style and the device untouched, as nothing has been changed yet.
    if (!chosen) return 0;
    draft.TextFont = *chosen;
    // Given the draft, since the host does not have the new font until the Commit below.
    SelectPrinterTextFont(context.device, draft);
    host.Commit(draft);
    host.UpdateTitle();
    return 1;
}

// The form the command uses, with the usual font dialog; the other overload lets a caller supply
// its own chooser.
int RunFontDialog(DialogHost& host) { return RunFontDialog(host, ChooseFontInDialog); }

}  // namespace lumeko
