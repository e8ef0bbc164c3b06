// The body-reference table (#A..#Z): the entries the options store and the text the counting
// pass captures from the document body for the header and footer macros.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/full_text.h"

namespace lumeko {

constexpr int kBodyReferenceCount = 26;   // A to Z
constexpr int kKeywordSize = 80;          // 79 bytes of CP932 text and a NUL
constexpr int kCapturedTextCells = 255;   // the most cells of captured text

// One letter's entry. The first five fields are stored with the options under the names
// Keyword#A, PosKey#A, PosRef#A, LenRef#A, LSflag#A ... LSflag#Z; the captured text and the
// pending flag belong to the counting pass and are never stored.
struct BodyReference {
    char Keyword[kKeywordSize] = {};  // empty: the letter captures nothing
    // Columns count cells of the row's text: a CP932 byte is one cell, so stored columns mean
    // what they always meant for Shift-JIS text.
    int32_t PosKey = 1;               // 1-based column where the keyword must stand
    int32_t PosRef = 1;               // 1-based column where the captured text starts
    int32_t LenRef = 0;               // cells to capture; 0 captures to the end of the row
    int32_t LSflag = 0;               // 1: the keyword comparison distinguishes case
    std::u32string Captured;          // first matching row's text, as characters
    bool Pending = false;             // still looking for its first match in this pass

    // The keyword as typed where CP932 cannot hold it (stored as Keyword#AUtf8 ...); see
    // model/full_text.h. FullKeyword reads it.
    char KeywordFull[FullTextSizeFor(kKeywordSize)] = {};
};

using BodyReferenceTable = std::array<BodyReference, kBodyReferenceCount>;

// The entry of a letter 'A'..'Z' (index letter - 'A').
inline BodyReference& BodyReferenceFor(BodyReferenceTable& table, char letter) {
    return table[static_cast<unsigned char>(letter - 'A') % kBodyReferenceCount];
}

// Stores captured characters, cut to whole characters of at most 255 cells.
void SetCapturedText(BodyReference& reference, std::u32string_view chars);
// The captured text.
std::u32string_view CapturedText(const BodyReference& reference);
// Empties every captured text (the start of a counting pass) and marks the letters that have
// a keyword pending.
void ResetCapturedTexts(BodyReferenceTable& table);

// The keyword as typed (UTF-8), with its full text read first; setting it keeps the CP932
// field for peers and the full text beside it (see model/full_text.h).
std::string FullKeyword(const BodyReference& reference);
TextKept SetFullKeyword(BodyReference& reference, std::string_view utf8);
// For the store: the full text to write beside Keyword#A ..., and one read back.
std::string_view StoredFullKeyword(const BodyReference& reference);
bool AdoptFullKeyword(BodyReference& reference, std::string_view utf8);

}  // namespace lumeko
