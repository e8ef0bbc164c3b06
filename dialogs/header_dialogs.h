// The header and footer dialogs: "Header" (header, footer, even-page exchange, text frame) and
// the twins "SetHeader" and "SetFooter" (format with macro buttons, margin, rule, font, the
// body-reference table and the confirmation of the expanded format); and the text font.
#pragma once

#include <memory>

#include <QDialog>

#include "dialogs/dialog_host.h"
#include "dialogs/header_font.h"
#include "model/style.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace Ui {
class Header;
class SetHeader;
class SetFooter;
}  // namespace Ui

namespace lumeko {

class UpDownArrows;

// "Header" ("ヘッダ・フッタ [style]"), on a draft of the style that the preview shows. OK stores
// the four switches and, while the frame is on, its corner, margin and width, and commits the
// draft; Cancel drops its own edits and keeps what the header and footer dialogs opened from
// here stored with their own OK.
// The frame arrows step from the draft's values but, like every other field, store nothing
// before OK.
class HeaderDialog : public QDialog {
    Q_OBJECT

public:
    HeaderDialog(DialogHost& host, QWidget* parent);
    ~HeaderDialog() override;

    // The chooser the header and footer dialogs opened from here use for their fonts.
    void SetFontChooser(FontChooser chooser) { chooseFont_ = std::move(chooser); }

    void reject() override;

private:
    void RefreshFrame();
    void StepFrame(QLineEdit* field, int32_t& counter, int delta);
    void RunTwin(bool footer);
    void Accept();

    DialogHost& host_;
    StyleValues draft_;
    ShownDraft shown_;
    std::unique_ptr<::Ui::Header> ui_;
    FontChooser chooseFont_;
    int32_t marginCounter_ = 0;
    int32_t widthCounter_ = 0;
};

// "SetHeader" ("ヘッダ設定 [style]") and, with footer set, "SetFooter" ("フッタ設定 [style]").
// They edit a draft of the style: OK stores the format (127 bytes), the margin, the rule and
// (with a rule) its width and commits the draft; Cancel drops it. A chosen font is stored at
// once (measured on the printer), and "更新" stores the letter's body reference and writes the
// options at once; Cancel undoes neither.
class SetHeaderDialog : public QDialog {
    Q_OBJECT

public:
    SetHeaderDialog(DialogHost& host, bool footer, QWidget* parent);
    ~SetHeaderDialog() override;

    void SetFontChooser(FontChooser chooser) { chooseFont_ = std::move(chooser); }

    // Inserts text into the format after the end of its selection (or at the caret), puts
    // the caret after it and gives the format box the focus.
    void InsertMacroText(const QString& text);

    // The text of the confirmation box for the format now in the box: the three expanded
    // parts, ten blanks between them, two after (UTF-8). Counts the document first.
    std::string ConfirmationText();

    void reject() override;

private:
    struct Controls;
    void SetUpControls();
    void ShowLetter(int index);
    void UpdateLetter();
    void ChooseFont();
    void SetRuleKind(int kind);
    void RefreshWidth();
    void Accept();

    DialogHost& host_;
    StyleValues draft_;
    const bool footer_;
    std::unique_ptr<::Ui::SetHeader> headerUi_;
    std::unique_ptr<::Ui::SetFooter> footerUi_;
    std::unique_ptr<Controls> c_;
    FontChooser chooseFont_;
    int32_t ruleKind_ = 0;
    int32_t marginCounter_ = 0;
    int32_t widthCounter_ = 0;
    int insertAt_ = 0;  // where the format box's selection ended when it last had the focus
};

// The text font through a font chooser on the printer's fonts: the chosen font becomes the
// working TextFont and the printer text font is made again. Returns 1 when a font was chosen.
int RunFontDialog(DialogHost& host, const FontChooser& choose);

}  // namespace lumeko
