// The one place through which the program speaks to its user: beeps, message boxes and
// questions. The shell installs a windowed implementation; without a display messages go to
// standard error and questions take their default answer, so batch printing never waits.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lumeko {

enum class MessageIcon { None, Information, Warning, Question, Error };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class Sound { Warning, Question, Information, Default };

class Ui {
public:
    virtual ~Ui() = default;
    virtual void Beep(Sound sound) = 0;
    // Texts are CP932, as the program's messages and style names are; the implementation
    // converts them for display. Returns the button chosen (the default one when no user can
    // answer).
    virtual Answer Message(std::string_view text, std::string_view caption, MessageIcon icon,
                           Buttons buttons, Answer defaultAnswer) = 0;
    // A question whose buttons say what they do: `labels` (CP932) name the buttons of
    // `buttons` in their order (Yes, No, Cancel; Ok, Cancel). An interface that cannot label
    // its buttons asks as Message does.
    virtual Answer Ask(std::string_view text, std::string_view caption, MessageIcon icon,
                       Buttons buttons, Answer defaultAnswer, const std::vector<std::string>& labels) {
        (void)labels;
        return Message(text, caption, icon, buttons, defaultAnswer);
    }
};

// Writes messages to standard error (converted to UTF-8) and answers with the default.
class StderrUi final : public Ui {
public:
    void Beep(Sound) override {}
    Answer Message(std::string_view text, std::string_view caption, MessageIcon icon,
                   Buttons buttons, Answer defaultAnswer) override;
};

// The caption of error messages, "Lumeko エラー", in CP932.
extern const char kErrorCaption[];

// Texts the user sees, in the UI's language. The shell installs the translator (its
// catalogues); the layers below it name each text with a context and its Japanese source
// (UTF-8), and without a translator the source stands. Returns UTF-8.
using TextTranslator = std::string (*)(const char* context, const char* source);
void SetTextTranslator(TextTranslator translator);
std::string UiText(const char* context, const char* source);
// The same, converted to CP932 for the messages of Ui.
std::string UiTextCp932(const char* context, const char* source);

// `text` with its places %1 to %9 filled by `values` in their order (a place without a value
// stays as written), as QString::arg fills them; for texts whose words a translation reorders.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);

// Marks a text kept in a table or a constant for the catalogue; it is looked up with UiText
// (or QCoreApplication::translate) and the same context where it is shown.
#define LUMEKO_TEXT(context, source) source

// The error caption in the UI's language (CP932).
std::string ErrorCaption();

// The message every error uses: a warning beep, then a box with the warning icon and the
// error caption.
void ShowError(Ui& ui, std::string_view text);

}  // namespace lumeko
