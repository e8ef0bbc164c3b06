// The style catalogue on a settings store in a temporary folder: the ask-to-save step, the
// choice by file name, moving styles, and the title and filter texts.
#include "settings/catalogue.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <deque>

#include "platform/codec.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

using ScriptedUi = test::RecordingUi;

class TempDir : public test::TempDir {
public:
    TempDir() : test::TempDir("lumeko-catalogue") {}
    // A small text file of that name in the folder.
    std::string Touch(const std::string& name) const { return Write(name, "text\n"); }
};

struct Catalogue {
    TempDir config;
    TempDir docs;
    ScriptedUi ui;
    SettingsStore store{config.Path(), ui};
    Style style;
    AppState app;
    ProgramOptions options;
    StyleLoadHooks hooks{"PDF,lumeko,PDF", {}, {}, {}};
    StyleCatalogue catalogue{store, style, app, options, hooks, ui};

    Catalogue() { LoadStyle(store, 0, style, app, hooks); }

    // Stores a style named `name` with the given patterns into slot n, then loads slot 0 again.
    void Put(int n, std::string_view name, std::string_view extension) {
        LoadStyle(store, n, style, app, hooks);
        SetFixedText(style.work.StyleName, name);
        SetFixedText(style.work.Extension, extension);
        ASSERT_EQ(SaveStyle(store, n, style, app, hooks), 0);
        LoadStyle(store, app.CurrentStyle, style, app, hooks);
    }
    std::string StoredName(int n) {
        char name[kStyleTextSize], extension[kStyleTextSize];
        ReadStyleSummary(store, n, name, extension);
        return std::string(FixedText(name));
    }
};

TEST(SplitExtensionPatterns, BlanksAndSemicolonsSeparate) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitExtensionPatterns("*.c  *.h;;*.cpp"), (V{"*.c", "*.h", "*.cpp"}));
    EXPECT_EQ(SplitExtensionPatterns(" ;*.txt; "), (V{"*.txt"}));
    EXPECT_EQ(SplitExtensionPatterns(""), V{});
    EXPECT_EQ(SplitExtensionPatterns(" ; ;"), V{});
    // A Shift-JIS character is one piece of a pattern ("表" ends in 0x5C, "ソ" in 0x5C too).
    std::string sjis = Utf8ToCp932("表ソ.txt");
    EXPECT_EQ(SplitExtensionPatterns(sjis + " *.c"), (V{sjis, "*.c"}));
}

TEST(FileMatchesPattern, GlobOnTheNameOfAnExistingFile) {
    TempDir dir;
    std::string report = dir.Touch("report.TXT");
    std::string data = dir.Touch("data.c");
    std::string noExt = dir.Touch("README");
    std::string japanese = dir.Touch("日本語.txt");
    std::string missing = dir.Path() + "/missing.txt";
    struct Case {
        std::string file;
        std::string pattern;  // UTF-8 here, CP932 to the function
        bool want;
    } cases[] = {
        {report, "*.txt", true},       {report, "REPORT.*", true},   {report, "rep?rt.t?t", true},
        {report, "*.c", false},        {report, "report", false},    {report, "*report.TXT*", true},
        {data, "????.c", true},        {data, "???.c", false},       {data, "*", true},
        {noExt, "*.*", false},         {noExt, "read*", true},       {missing, "*.txt", false},
        {japanese, "日本語.*", true},  {japanese, "???.TXT", true},  {japanese, "日本.txt", false},
        {report, "*/report.TXT", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileMatchesPattern(c.file, Utf8ToCp932(c.pattern)), c.want) << c.file << " " << c.pattern;
    EXPECT_FALSE(FileMatchesPattern("", "*"));
    EXPECT_FALSE(FileMatchesPattern(report, ""));
}

TEST(SelectStyleByExtension, LowestMatchingSlotWinsWhateverTheCase) {
    Catalogue c;
    c.Put(3, "Text3", "*.md *.txt");
    c.Put(7, "Text7", "*.TXT");
    std::string file = c.docs.Touch("report.TXT");
    c.app.StyleNumber = 5;

    EXPECT_TRUE(SelectStyleByExtension(c.catalogue, file));
    EXPECT_EQ(c.app.CurrentStyle, 3);
    EXPECT_EQ(c.app.StyleNumber, 5);  // the choice by file name leaves the default alone
    EXPECT_EQ(FixedText(c.style.work.StyleName), "Text3");
    EXPECT_TRUE(c.ui.shown.empty());

    EXPECT_FALSE(SelectStyleByExtension(c.catalogue, c.docs.Touch("report.doc")));
    EXPECT_EQ(c.app.CurrentStyle, 3);

    c.options.MaxStyleNumber = 0;
    EXPECT_FALSE(SelectStyleByExtension(c.catalogue, file));
}

// Patterns with characters CP932 lacks match as typed: the "?" of their CP932 field is no
// wildcard for them.
TEST(SelectStyleByExtension, PatternsMatchAsTyped) {
    Catalogue c;
    LoadStyle(c.store, 4, c.style, c.app, c.hooks);
    SetFullText(c.style.work, &StyleValues::Extension, "Café*.txt Ελλ*");
    ASSERT_EQ(SaveStyle(c.store, 4, c.style, c.app, c.hooks), 0);
    LoadStyle(c.store, 0, c.style, c.app, c.hooks);
    EXPECT_FALSE(SelectStyleByExtension(c.catalogue, c.docs.Touch("Cafx-notes.txt")));
    EXPECT_TRUE(SelectStyleByExtension(c.catalogue, c.docs.Touch("Café-notes.txt")));
    EXPECT_EQ(c.app.CurrentStyle, 4);
    const std::optional<FileFilter> filter = StyleFileFilter(c.style.work);
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->patterns, (std::vector<std::string>{"Café*.txt", "Ελλ*"}));
    EXPECT_NE(filter->label.find("Café*.txt Ελλ*)"), std::string::npos) << filter->label;
}

TEST(SelectStyleByExtension, ReloadsTheCurrentStyleWhenItMatches) {
    Catalogue c;
    c.Put(0, "Zero", "*.txt");
    LoadStyle(c.store, 0, c.style, c.app, c.hooks);
    c.style.work.Width = 40;
    c.ui.answers = {Answer::No};
    EXPECT_TRUE(SelectStyleByExtension(c.catalogue, c.docs.Touch("a.txt")));
    EXPECT_EQ(c.style.work.Width, 80);  // loaded again from the store
    EXPECT_FALSE(StyleChanged(c.style));
}

TEST(SelectStyleByExtension, UnsavedChangesAskFirst) {
    struct Case {
        Answer answer;
        bool chosen;
        int currentAfter;
        int32_t widthAfter;       // working Width after the call
        int32_t storedWidthOf0;   // Width stored in slot 0 afterwards
    } cases[] = {
        {Answer::Cancel, false, 0, 40, 80},  // the current style and its changes stay
        {Answer::No, true, 2, 80, 80},       // the other style replaces the changes
        {Answer::Yes, true, 2, 80, 40},      // the changes are saved first
    };
    for (const Case& k : cases) {
        Catalogue c;
        c.Put(2, "Text", "*.txt");
        c.style.work.Width = 40;
        c.ui.answers = {k.answer};
        EXPECT_EQ(SelectStyleByExtension(c.catalogue, c.docs.Touch("a.txt")), k.chosen);
        EXPECT_EQ(c.app.CurrentStyle, k.currentAfter);
        EXPECT_EQ(c.style.work.Width, k.widthAfter);
        ASSERT_EQ(c.ui.shown.size(), 1u);
        EXPECT_EQ(c.ui.shown[0].text, kStyleChangedQuestion);

        Style probe;
        AppState app;
        LoadStyle(c.store, 0, probe, app, c.hooks);
        EXPECT_EQ(probe.work.Width, k.storedWidthOf0);
    }
}

TEST(ConfirmStyleChanges, AsksOnlyAboutChangesAndAlwaysKeepsTheWindowValues) {
    Catalogue c;
    c.app.MainX = 123;
    EXPECT_TRUE(ConfirmStyleChanges(c.catalogue));
    EXPECT_TRUE(c.ui.shown.empty());
    AppState other;
    Style probe;
    LoadStyle(c.store, 0, probe, other, c.hooks);
    EXPECT_EQ(other.MainX, 123);

    c.style.work.Kinsoku = 1;
    c.ui.answers = {Answer::Cancel};
    EXPECT_FALSE(ConfirmStyleChanges(c.catalogue));
    ASSERT_EQ(c.ui.shown.size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(c.ui.shown[0].text), "現在のスタイルに変更点があります。\n保存しますか?");
    EXPECT_EQ(c.ui.shown[0].caption, "Lumeko [STYLE0]");
    EXPECT_EQ(c.ui.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(c.ui.shown[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(c.ui.beeps, std::vector<Sound>{Sound::Question});
    EXPECT_EQ(c.style.work.Kinsoku, 1);

    c.ui.answers = {Answer::No};
    EXPECT_TRUE(ConfirmStyleChanges(c.catalogue));
    EXPECT_EQ(c.style.work.Kinsoku, 1);  // kept for the caller to replace

    c.ui.answers = {Answer::Yes};
    EXPECT_TRUE(ConfirmStyleChanges(c.catalogue));
    EXPECT_FALSE(StyleChanged(c.style));
    LoadStyle(c.store, 0, probe, other, c.hooks);
    EXPECT_EQ(probe.work.Kinsoku, 1);
}

TEST(MoveStyle, ExchangesSlotsAndRenumbers) {
    Catalogue c;
    c.Put(3, "Three", "*.c");
    c.Put(4, "Four", "*.h");
    LoadChosenStyle(c.catalogue, 4);
    c.style.work.Width = 33;  // unsaved

    EXPECT_EQ(MoveStyleUp(c.catalogue, 4), 3);
    EXPECT_EQ(c.StoredName(3), "Four");
    EXPECT_EQ(c.StoredName(4), "Three");
    EXPECT_EQ(c.app.CurrentStyle, 3);
    EXPECT_EQ(c.app.StyleNumber, 3);
    EXPECT_EQ(FixedText(c.style.work.StyleName), "Four");
    EXPECT_EQ(c.style.work.Width, 33);
    EXPECT_TRUE(StyleChanged(c.style));  // the unsaved change still shows
    EXPECT_EQ(StyleTitle(c.style, ""), "Lumeko [*Four]");

    // The style in slot 4 moves up over the current one in slot 3.
    EXPECT_EQ(MoveStyleUp(c.catalogue, 4), 3);
    EXPECT_EQ(c.StoredName(3), "Three");
    EXPECT_EQ(c.StoredName(4), "Four");
    EXPECT_EQ(c.app.CurrentStyle, 4);
    EXPECT_EQ(FixedText(c.style.work.StyleName), "Four");

    // Down is the same exchange the other way; a slot elsewhere keeps its number.
    c.app.StyleNumber = 9;
    EXPECT_EQ(MoveStyleDown(c.catalogue, 4), 5);
    EXPECT_EQ(c.StoredName(5), "Four");
    EXPECT_EQ(c.StoredName(4), "STYLE5");  // a slot never saved reads with its own key name
    EXPECT_EQ(c.app.CurrentStyle, 5);
    EXPECT_EQ(c.app.StyleNumber, 9);
    EXPECT_TRUE(c.ui.beeps.empty());
}

// Another process locks the store just while one of the exchange's loads reads: the move
// stops, and no slot receives the defaults that load gave.
TEST(MoveStyle, ALoadLostToALockStopsTheExchange) {
    Catalogue c;
    c.Put(3, "Three", "");
    c.Put(4, "Four", "");
    LoadChosenStyle(c.catalogue, 3);
    c.store.registry.busyTimeoutMs = 50;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((c.config.Path() + "/registry.db").c_str(), &other), SQLITE_OK);
    // The hook ends every load: the lock is taken after slot -2 is written and read back, so
    // that the load of slot 4 meets it, and dropped when that load is over.
    c.hooks.SelectStylePrinter = [&](const std::string& keyName) {
        if (keyName == "STYLE-2") sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (keyName == "STYLE4") sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    };
    EXPECT_EQ(MoveStyleUp(c.catalogue, 4), 4);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    c.hooks.SelectStylePrinter = nullptr;
    EXPECT_EQ(c.StoredName(3), "Three");
    EXPECT_EQ(c.StoredName(4), "Four");
    EXPECT_EQ(c.app.CurrentStyle, 3);
}

TEST(MoveStyle, EndsOfTheListOnlyBeep) {
    Catalogue c;
    c.Put(0, "First", "");
    EXPECT_EQ(MoveStyleUp(c.catalogue, 0), 0);
    EXPECT_EQ(MoveStyleDown(c.catalogue, c.options.MaxStyleNumber - 1), c.options.MaxStyleNumber - 1);
    EXPECT_EQ(c.ui.beeps, (std::vector<Sound>{Sound::Warning, Sound::Warning}));
    EXPECT_EQ(c.StoredName(0), "First");
}

TEST(StyleDialogs, LoadAndSaveSetBothNumbers) {
    Catalogue c;
    c.app.StyleNumber = 0;
    LoadChosenStyle(c.catalogue, 6);
    EXPECT_EQ(c.app.CurrentStyle, 6);
    EXPECT_EQ(c.app.StyleNumber, 6);
    EXPECT_EQ(FixedText(c.style.work.StyleName), "STYLE6");

    EXPECT_EQ(AskOverwriteStyle(c.catalogue, 8), Answer::Cancel);
    ASSERT_EQ(c.ui.shown.size(), 1u);
    EXPECT_EQ(c.ui.shown[0].caption, "Lumeko [STYLE8]");
    EXPECT_EQ(Cp932ToUtf8(c.ui.shown[0].text), "このスタイルに上書きして保存しますか?");

    EXPECT_EQ(SaveChosenStyle(c.catalogue, 8, "Memo", "*.memo"), 0);
    EXPECT_EQ(c.app.CurrentStyle, 8);
    EXPECT_EQ(c.app.StyleNumber, 8);
    EXPECT_EQ(c.StoredName(8), "Memo");
    EXPECT_FALSE(StyleChanged(c.style));
}

TEST(StyleTitle, MarkAndFileName) {
    Style s;
    s.work = DefaultStyleValues(0, "");
    SetFixedText(s.work.StyleName, Utf8ToCp932("日本"));
    s.saved = s.work;
    EXPECT_EQ(StyleTitle(s, ""), "Lumeko [日本]");
    EXPECT_EQ(StyleTitle(s, "/home/u/docs/a b.txt"), "Lumeko [日本] - a b.txt");
    s.work.Width = 1;
    EXPECT_EQ(StyleTitle(s, ""), "Lumeko [*日本]");
    EXPECT_EQ(StyleTitle(s, "notes.txt"), "Lumeko [*日本] - notes.txt");
}

TEST(StyleFileFilter, OnlyForAStyleWithPatterns) {
    StyleValues v = DefaultStyleValues(0, "");
    EXPECT_FALSE(StyleFileFilter(v).has_value());
    SetFixedText(v.Extension, "*.c;*.h");
    auto filter = StyleFileFilter(v);
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->label, "関連付ﾌｧｲﾙ(*.c;*.h)");
    EXPECT_EQ(filter->patterns, (std::vector<std::string>{"*.c", "*.h"}));
    EXPECT_EQ(filter->QtFilter(), "関連付ﾌｧｲﾙ(*.c;*.h) (*.c *.h)");
}

}  // namespace
}  // namespace lumeko
