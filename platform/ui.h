// The one place through which the program speaks to its user: beeps, message boxes and
// questions. The shell installs a windowed implementation; without a display messages go to
// standard error and questions take their default answer, so batch printing never waits.
#pragma once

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

// The message every error uses: a warning beep, then a box with the warning icon and the
// error caption.
void ShowError(Ui& ui, std::string_view text);

}  // namespace lumeko
