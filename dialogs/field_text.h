// What the settings dialogs share: style texts (CP932) shown as Unicode and read back into
// their fixed fields, captions with the style's name, controls found by number, and numbers
// shown in and read from edit fields the way the dialogs read them (an empty or non-numeric
// field counts as 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QString>
#include <QWidget>

#include "model/style.h"
#include "platform/ui.h"

namespace lumeko {

// CP932 bytes (up to their NUL) as a Unicode text.
QString Cp932Text(std::string_view cp932);
// A Unicode text as CP932 bytes, cut to at most maxBytes without splitting a two-byte
// character. Characters CP932 cannot hold become "?".
std::string Cp932Cut(const QString& text, int maxBytes);
// UTF-8 text cut to at most maxBytes without splitting a character.
std::string Utf8Cut(const QString& text, int maxBytes);

// The caption (UTF-8) with the working style's name in brackets: "caption [name]".
// The caption is looked up in the context "lumeko::Dialogs" (mark it with LUMEKO_TEXT).
QString CaptionWithStyle(const char* captionUtf8, const StyleValues& work);

// Every control of a dialog template carries its number (the numbers the help topics and the
// tests use) as this property; its objectName says what it holds.
inline constexpr char kControlId[] = "controlId";

// The number of a control (its kControlId property), or 0 for a widget without one.
inline int ControlNumber(const QObject* control) { return control->property(kControlId).toInt(); }

// The control numbered `number` of a dialog, or nullptr.
template <typename T>
T* Find(QWidget* dialog, int number) {
    for (T* control : dialog->findChildren<T*>())
        if (ControlNumber(control) == number) return control;
    return nullptr;
}

// A value the style holds in 32 bits shown as unsigned.
QString Unsigned(int32_t value);

// A field read as an unsigned number (ParseUnsignedField): spaces and tabs around it allowed,
// digits only, at most 2147483647; anything else is 0.
int32_t ReadUnsignedField(const QString& text);
// A field read as a signed number: an optional sign and digits within the 32-bit range;
// anything else is 0.
int32_t ReadSignedField(const QString& text);

// One step of a spin control: value + delta without leaving the 32-bit range, and not below 0
// for an unsigned value.
int32_t StepValue(int32_t value, int delta, bool isUnsigned);

}  // namespace lumeko
