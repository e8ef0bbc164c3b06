// The style catalogue: style numbers, the ask-to-save step, the choice by file name, the
// reordering of slots through the scratch slots, and the title and filter texts.
#include "settings/catalogue.h"

#include <sys/stat.h>

#include "platform/ascii.h"
#include "platform/codec.h"
#include "platform/utf8.h"

namespace lumeko {

const char kProductName[] = "Lumeko";
const char kStyleChangedQuestion[] =
    "\214\273\215\335\202\314\203X\203^\203C\203\213\202\311\225\317\215X\223_\202\252\202\240"
    "\202\350\202\334\202\267\201B\012\225\333\221\266\202\265\202\334\202\267\202\251?";
const char kOverwriteStyleQuestion[] =
    "\202\261\202\314\203X\203^\203C\203\213\202\311\217\343\217\221\202\253\202\265\202\304"
    "\225\333\221\266\202\265\202\334\202\267\202\251?";

namespace {


constexpr size_t kPatternLimit = kStyleTextSize - 1;

// "Lumeko [name]": the caption of the style questions (CP932).
std::string StyleCaption(std::string_view styleName) {
    return std::string(kProductName) + " [" + std::string(styleName) + "]";
}

char32_t FoldCodePoint(char32_t c) { return c < 0x80 ? FoldAscii(static_cast<unsigned char>(c)) : c; }

// UTF-8 as code points, each byte of a broken sequence standing for itself (as 0xDC00 plus
// the byte, so that it can only match itself or "?").
std::u32string CodePoints(std::string_view utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const Utf8Char c = DecodeUtf8Char(utf8.substr(i));
        // U+FFFD of one byte is a byte that begins no whole sequence.
        out.push_back(c.code == 0xFFFD && c.length == 1 ? 0xDC00 + static_cast<unsigned char>(utf8[i]) : c.code);
        i += c.length;
    }
    return out;
}

// Glob match of "*" (any run, also empty) and "?" (one character), with the usual
// backtracking to the last star, so that the work stays proportional to the product of the
// lengths at worst.
bool Glob(const std::u32string& pattern, const std::u32string& name) {
    size_t p = 0, n = 0, starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == U'?' || FoldCodePoint(pattern[p]) == FoldCodePoint(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

}  // namespace

bool ConfirmStyleChanges(StyleCatalogue& c) {
    SaveStyleWindowState(c.store, c.app.CurrentStyle, c.app);
    if (!StyleChanged(c.style)) return true;
    c.ui.Beep(Sound::Question);
    Answer answer = c.ui.Message(UiTextCp932("lumeko::Settings", "現在のスタイルに変更点があります。\n保存しますか?"), StyleCaption(FixedText(c.style.work.StyleName)),
                                 MessageIcon::Question, Buttons::YesNoCancel, Answer::Yes);
    if (answer == Answer::Cancel) return false;
    if (answer == Answer::Yes) {
        // A save that failed has been reported; going on would lose the changes.
        return SaveStyle(c.store, c.app.CurrentStyle, c.style, c.app, c.hooks) == 0;
    }
    return true;
}

std::vector<std::string> SplitExtensionPatterns(std::string_view extension) {
    std::vector<std::string> patterns;
    size_t start = 0;
    for (size_t i = 0; i <= extension.size(); ++i) {
        if (i < extension.size() && extension[i] != ' ' && extension[i] != ';') continue;
        // A Shift-JIS second byte is 0x40 or more, so it is never taken for a separator.
        if (i > start) patterns.emplace_back(extension.substr(start, std::min(i - start, kPatternLimit)));
        start = i + 1;
    }
    return patterns;
}

namespace {

// FileMatchesPattern with the pattern as typed (UTF-8).
bool FileMatchesUtf8Pattern(std::string_view path, std::string_view utf8Pattern) {
    if (path.empty() || utf8Pattern.empty()) return false;
    if (utf8Pattern.find('/') != std::string::npos) return false;
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty()) return false;
    // The file must be an entry of its folder, as the folder search would list it.
    struct stat st;
    if (::lstat(std::string(path).c_str(), &st) != 0) return false;
    return Glob(CodePoints(utf8Pattern), CodePoints(name));
}

}  // namespace

bool FileMatchesPattern(std::string_view path, std::string_view pattern) {
    return FileMatchesUtf8Pattern(path, Cp932ToUtf8(pattern));
}

bool SelectStyleByExtension(StyleCatalogue& c, std::string_view currentFile) {
    // A slot the store does not hold has no extension.
    for (int i : StoredStyleSlots(c.store, c.options.MaxStyleNumber)) {
        // The patterns as typed: a character CP932 lacks is itself, never the "?" wildcard
        // that its CP932 field has in its place.
        const std::string extension = ReadStyleSummaryText(c.store, i).patterns;
        for (const std::string& pattern : SplitExtensionPatterns(extension)) {
            if (!FileMatchesUtf8Pattern(currentFile, pattern)) continue;
            if (!ConfirmStyleChanges(c)) return false;
            c.app.CurrentStyle = i;
            LoadStyle(c.store, i, c.style, c.app, c.hooks);
            return true;
        }
    }
    return false;
}

void LoadChosenStyle(StyleCatalogue& c, int slot) {
    c.app.CurrentStyle = slot;
    c.app.StyleNumber = slot;
    LoadStyle(c.store, slot, c.style, c.app, c.hooks);
}

Answer AskOverwriteStyle(StyleCatalogue& c, int slot) {
    char name[kStyleTextSize];
    char extension[kStyleTextSize];
    ReadStyleSummary(c.store, slot, name, extension);
    c.ui.Beep(Sound::Question);
    return c.ui.Message(UiTextCp932("lumeko::Settings", "このスタイルに上書きして保存しますか?"), StyleCaption(FixedText(name)), MessageIcon::Question,
                        Buttons::YesNoCancel, Answer::Cancel);
}

int SaveChosenStyle(StyleCatalogue& c, int slot, std::string_view name, std::string_view extension) {
    c.app.CurrentStyle = slot;
    c.app.StyleNumber = slot;
    SetFixedText(c.style.work.StyleName, name);
    SetFixedText(c.style.work.Extension, extension);
    SaveStyleWindowState(c.store, slot, c.app);
    return SaveStyle(c.store, slot, c.style, c.app, c.hooks);
}

int MoveStyle(StyleCatalogue& c, int p, int s) {
    // The saved copy is put back at the end, so that unsaved changes of the current style
    // still show as changes after the move (its stored values only changed slot).
    const StyleValues savedBefore = c.style.saved;
    auto save = [&](int n) { return SaveStyle(c.store, n, c.style, c.app, c.hooks) == 0; };
    // A load lost to a locked store gives defaults: those must never be saved into a slot.
    auto load = [&](int n) {
        LoadStyle(c.store, n, c.style, c.app, c.hooks);
        return c.store.unreadStyles.count(n) == 0;
    };

    if (!save(-1)) return 1;  // nothing written; the working copy is untouched
    bool ok = load(p) && save(-2);
    if (ok) {
        ok = load(s) && save(p);
        if (ok && !(load(-2) && save(s))) {
            // Slot p already holds s's style: give p its own back from the scratch slot.
            if (load(-2)) save(p);
            ok = false;
        }
    }
    load(-1);
    c.style.saved = savedBefore;
    if (!ok) return 1;

    auto follow = [&](int32_t& number) {
        if (number == s)
            number = p;
        else if (number == p)
            number = s;
    };
    follow(c.app.CurrentStyle);
    follow(c.app.StyleNumber);
    return 0;
}

int MoveStyleUp(StyleCatalogue& c, int s) {
    if (s <= 0) {
        c.ui.Beep(Sound::Warning);
        return s;
    }
    return MoveStyle(c, s - 1, s) == 0 ? s - 1 : s;
}

int MoveStyleDown(StyleCatalogue& c, int s) {
    if (s >= c.options.MaxStyleNumber - 1) {
        c.ui.Beep(Sound::Warning);
        return s;
    }
    return MoveStyle(c, s + 1, s) == 0 ? s + 1 : s;
}

std::string StyleTitle(const Style& style, std::string_view currentFile) {
    std::string title = std::string(kProductName) + " [";
    if (StyleChanged(style)) title += "*";
    title += FullText(style.work, &StyleValues::StyleName);
    title += "]";
    if (!currentFile.empty()) {
        size_t slash = currentFile.rfind('/');
        title += " - ";
        title += slash == std::string_view::npos ? currentFile : currentFile.substr(slash + 1);
    }
    return title;
}

std::string FileFilter::QtFilter() const {
    std::string text = label + " (";
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (i) text += " ";
        text += patterns[i];
    }
    return text + ")";
}

std::optional<FileFilter> StyleFileFilter(const StyleValues& work) {
    const std::string extension = FullText(work, &StyleValues::Extension);
    if (extension.empty()) return std::nullopt;
    FileFilter filter;
    filter.label = UiText("lumeko::Settings", "関連付ﾌｧｲﾙ(") + extension + ")";
    for (const std::string& pattern : SplitExtensionPatterns(extension))
        filter.patterns.push_back(pattern);
    return filter;
}

}  // namespace lumeko
