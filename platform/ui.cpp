// The standard-error user interface, for batch use and tests.
#include "platform/ui.h"

#include <cstdio>

#include "platform/codec.h"

namespace lumeko {

// "Lumeko エラー" in CP932.
const char kErrorCaption[] = "Lumeko \x83\x47\x83\x89\x81\x5b";

namespace {
// Null means untranslated: UiText then returns the source and ErrorCaption its ready-made
// constant.
TextTranslator translator = nullptr;
}  // namespace

void SetTextTranslator(TextTranslator t) { translator = t; }

std::string UiText(const char* context, const char* source) {
    return translator ? translator(context, source) : std::string(source);
}

std::string UiTextCp932(const char* context, const char* source) { return Utf8ToCp932(UiText(context, source)); }

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Checking the length first keeps text[i + 1] in range, so a final "%" is copied as
        // written, like "%0".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t k = static_cast<size_t>(text[i + 1] - '1');
            // With two values, "%3" gives k = 2 and fails here; the "%" is copied below and the
            // "3" on the next pass.
            if (k < values.size()) {
                out.append(values.begin()[k]);
                // Skips the digit. The value is already in out and is not scanned again, so a "%2"
                // inside it stays.
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::string ErrorCaption() {
    // The constant is already CP932, so it skips the conversion.
    if (!translator) return kErrorCaption;
    return UiTextCp932("lumeko::Ui", "Lumeko エラー");
}

Answer StderrUi::Message(std::string_view text, std::string_view caption, MessageIcon,
                         Buttons, Answer defaultAnswer) {
    std::string line = Cp932ToUtf8(caption) + ": " + Cp932ToUtf8(text) + "\n";
    std::fputs(line.c_str(), stderr);
    return defaultAnswer;
}

void ShowError(Ui& ui, std::string_view text) {
    // Beeps first, since Message may wait for an answer.
    ui.Beep(Sound::Warning);
    ui.Message(text, ErrorCaption(), MessageIcon::Warning, Buttons::Ok, Answer::Ok);
}

}  // namespace lumeko
