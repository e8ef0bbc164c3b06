// Byte strings written as quoted ASCII, the form in which the tools and the recording device
// show CP932 texts.
#pragma once

#include <string>
#include <string_view>

namespace lumeko {

// Writes bytes as a quoted text: 0x20-0x7E as themselves except '"' and '\' (written \" and
// \\), every other byte as \xHH with lowercase digits.
std::string Quote(std::string_view bytes);

}  // namespace lumeko
