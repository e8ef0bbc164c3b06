// The standard-error user interface, for batch use and tests.
#include "platform/ui.h"

#include <cstdio>

#include "platform/codec.h"

namespace lumeko {

// "Lumeko エラー" in CP932.
const char kErrorCaption[] = "Lumeko \x83\x47\x83\x89\x81\x5b";

Answer StderrUi::Message(std::string_view text, std::string_view caption, MessageIcon,
                         Buttons, Answer defaultAnswer) {
    std::string line = Cp932ToUtf8(caption) + ": " + Cp932ToUtf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
    return defaultAnswer;
}

void ShowError(Ui& ui, std::string_view text) {
    ui.Beep(Sound::Warning);
    ui.Message(text, kErrorCaption, MessageIcon::Warning, Buttons::Ok, Answer::Ok);
}

}  // namespace lumeko
