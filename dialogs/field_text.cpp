// Style texts and numbers as the settings dialogs show and read them.
#include "dialogs/field_text.h"

#include <QCoreApplication>

#include "platform/codec.h"
#include "platform/saturate.h"
#include "settings/printer_setup.h"

namespace lumeko {

// Carries texts and numbers between the dialogs' Qt strings and the forms a style holds: CP932 or
// UTF-8 bytes and 32-bit values. Text is converted before it is measured, and a cut falls back to
// a character boundary. Parsing typed numbers is left to the settings parsers, and spin steps are
// bounded here. No function keeps state, so the order of calls does not matter.
QString Cp932Text(std::string_view cp932) {
    const size_t end = cp932.find('\0');
    if (end != std::string_view::npos) cp932 = cp932.substr(0, end);
    return QString::fromStdString(Cp932ToUtf8(cp932));
}

std::string Cp932Cut(const QString& text, int maxBytes) {
    std::string bytes = Utf8ToCp932(text.toStdString());
    if (static_cast<int>(bytes.size()) <= maxBytes) return bytes;
    // Walk character by character so that a lead byte is never left without its trail byte.
    size_t cut = 0;
    while (cut < bytes.size()) {
        const size_t step =
            IsSjisLeadByte(static_cast<uint8_t>(bytes[cut])) && cut + 1 < bytes.size() ? 2 : 1;
        // With maxBytes 127 and 64 two-byte characters, cut stops at 126, since one more step
        // would make 128.
        if (cut + step > static_cast<size_t>(maxBytes)) break;
        cut += step;
    }
    bytes.resize(cut);
    return bytes;
}

std::string Utf8Cut(const QString& text, int maxBytes) {
    std::string bytes = text.toStdString();
    if (static_cast<int>(bytes.size()) <= maxBytes) return bytes;
    // bytes[cut] is the first byte dropped; while it is a continuation byte, the cut would split a
    // character.
    size_t cut = static_cast<size_t>(maxBytes);
    while (cut > 0 && (static_cast<uint8_t>(bytes[cut]) & 0xC0) == 0x80) --cut;
    bytes.resize(cut);
    return bytes;
}

QString CaptionWithStyle(const char* captionUtf8, const StyleValues& work) {
    return QCoreApplication::translate("lumeko::Dialogs", captionUtf8) + QStringLiteral(" [") + QString::fromStdString(FullText(work, &StyleValues::StyleName)) +
           QStringLiteral("]");
}

QString Unsigned(int32_t value) { return QString::number(static_cast<uint32_t>(value)); }

int32_t ReadUnsignedField(const QString& text) { return ParseUnsignedField(text.toStdString()); }

int32_t ReadSignedField(const QString& text) { return ParseSignedField(text.toStdString()); }

int32_t StepValue(int32_t value, int delta, bool isUnsigned) {
    // Added in 64 bits, so the sum cannot overflow before it is clamped.
    const int64_t next = static_cast<int64_t>(value) + delta;
    if (isUnsigned && next < 0) return 0;
    return ClampToInt(next);
}

}  // namespace lumeko
