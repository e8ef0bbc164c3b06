// Telling the user what of a document could not be printed as itself: one message per
// document after its counting pass, with the counts and the first line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/composer.h"
#include "job/context.h"
#include "platform/codec.h"
#include "platform/recording_device.h"
#include "testsupport/test_support.h"

namespace lumeko {
namespace {

class RecordingUi final : public Ui {
public:
    void Beep(Sound) override {}
    Answer Message(std::string_view text, std::string_view caption, MessageIcon, Buttons,
                   Answer defaultAnswer) override {
        messages.push_back(Cp932ToUtf8(text));
        captions.push_back(std::string(caption));
        return defaultAnswer;
    }
    std::vector<std::string> messages, captions;
};

class TextProblemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        c.style.work = DefaultStyleValues(0, "Rec");
        c.device.PrinterDpiX = c.device.PrinterDpiY = 600;
        c.device.PaperWidthMM = 210;
        c.device.PaperHeightMM = 297;
        c.ui = &ui;
        ReplacePrinterContext(c.device, std::make_unique<RecordingDevice>(600, 600, 210, 297));
        SelectPrinterTextFont(c.device, c.style.work);
    }
    std::string Write(const std::string& name, const std::string& bytes) { return dir_.Write(name, bytes); }

    test::TempDir dir_{"lumeko-text-problems"};
    RecordingUi ui;
    Context c;
};

TEST_F(TextProblemsTest, OneMessagePerDocumentWithTheCountsAndTheFirstLine) {
    // The ï and the emoji print as themselves; the two bytes that are no UTF-8 are told.
    const std::string bad = Write("bad.txt", "一行目\n二行目\nnaïve \xFF 😀\n\xFE\n");
    CountPages(c, bad);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "「bad.txt」には文字コードとして正しくないバイトが2個"
              "あります（最初は3行目）。代わりの印で印刷します。");
    EXPECT_EQ(ui.captions[0], "Lumeko");
    // Counting the same document again (a layout change) says nothing more.
    CountPages(c, bad);
    EXPECT_EQ(ui.messages.size(), 1u);
    // A clean document, and one read as the filters say, say nothing.
    CountPages(c, Write("clean.txt", "日本語 😀\n"));
    c.style.work.InputEncoding = kInputEncodingFilters;
    CountPages(c, Write("sjis.txt", Utf8ToCp932("日本語\n") + "\xFF\n"));
    EXPECT_EQ(ui.messages.size(), 1u);
    // Another document with problems is told about.
    c.style.work.InputEncoding = kInputEncodingUtf8;
    CountPages(c, Write("other.txt", "\xC3"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1],
              "「other.txt」には文字コードとして正しくないバイトが1個あります（最初は1行目）。"
              "代わりの印で印刷します。");
}

// Characters no installed font draws are counted in the same message, from the line of the first.
TEST_F(TextProblemsTest, CharactersNoFontDrawsAreCounted) {
    auto device = std::make_unique<RecordingDevice>(600, 600, 210, 297);
    device->SetMissingChars(U"\u2654");
    ReplacePrinterContext(c.device, std::move(device));
    SelectPrinterTextFont(c.device, c.style.work);
    c.style.work.InputEncoding = kInputEncodingUtf8;
    CountPages(c, Write("chess.txt", "一\n二 ♔\n三 ♔ \xFF\n"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "「chess.txt」にはそのまま印刷できない文字が2個、文字コードとして正しくないバイトが1個"
              "あります（最初は2行目）。代わりの印で印刷します。");
    // Shift-JIS text holds no such characters: nothing is asked.
    c.style.work.InputEncoding = kInputEncodingFilters;
    CountPages(c, Write("sjis.txt", Utf8ToCp932("日本語\n")));
    EXPECT_EQ(ui.messages.size(), 1u);
}

// Standard input is read from a private copy; the message names standard input, not the copy.
TEST_F(TextProblemsTest, StandardInputIsNamedAsSuch) {
    const std::string copy = Write("lumeko-input-Ab12Cd", "\xC3");
    c.style.work.InputEncoding = kInputEncodingUtf8;
    c.shell.InputCopies = {{copy, "-"}};
    CountPages(c, copy);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "「標準入力」には文字コードとして正しくないバイトが1個あります（最初は1行目）。"
              "代わりの印で印刷します。");
}

}  // namespace
}  // namespace lumeko
