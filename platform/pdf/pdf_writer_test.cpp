// The PDF writer on its own: what a page's content says (one text object per run, glyph
// places off the font's advances as adjustments, codes per glyph and text), the file's frame,
// and a stopped or failing file. Streams are inflated here to read them.
#include "platform/pdf/pdf_writer.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <hb.h>
#include <libdeflate.h>

namespace lumeko::pdf {
namespace {

const char kMincho[] = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

std::shared_ptr<const std::string> FontFile() {
    std::ifstream in(kMincho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return std::make_shared<const std::string>(s.str());
}

uint32_t GlyphOf(const std::string& font, char32_t code) {
    hb_blob_t* blob = hb_blob_create(font.data(), unsigned(font.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* f = hb_font_create(face);
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(f, code, &glyph);
    hb_font_destroy(f);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return glyph;
}

std::string ReadFd(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

// The inflated streams of a file, in order.
std::vector<std::string> Streams(const std::string& pdf) {
    std::vector<std::string> out;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::string data;
    for (size_t at = pdf.find("stream\n"); at != std::string::npos; at = pdf.find("stream\n", at + 1)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        size_t start = at + 7;
        size_t end = pdf.find("\nendstream", start);
        data.assign(4 << 20, '\0');
        size_t got = 0;
        if (libdeflate_zlib_decompress(d, pdf.data() + start, end - start, data.data(), data.size(), &got) ==
            LIBDEFLATE_SUCCESS) {
            data.resize(got);
            out.push_back(data);
        } else {
            out.push_back(pdf.substr(start, end - start));
        }
    }
    libdeflate_free_decompressor(d);
    return out;
}

class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        font_ = FontFile();
        if (font_->empty()) GTEST_SKIP() << "no IPAMincho at " << kMincho;
    }
    void TearDown() override {
        if (file_) std::fclose(file_);
    }
    FILE* file_ = nullptr;
    std::shared_ptr<const std::string> font_;
};

TEST_F(PdfWriterTest, PageTextIsOneTextObjectWithAdjustmentsOnlyWhereGlyphsLeaveTheirAdvance) {
    Writer w(fileno(file_), 600, {"t", "Lumeko", 0});
    int font = w.AddFont(font_, "IPAMincho");
    ASSERT_EQ(font, 0);
    EXPECT_EQ(w.AddFont(font_, "IPAMincho"), 0);  // the same bytes: the same font
    ASSERT_EQ(w.UnitsPerEm(font), 2048);
    // あ and い are full width (2048 units, 84 dots at 84 to the em), the blank half width.
    const uint32_t a = GlyphOf(*font_, U'あ'), i = GlyphOf(*font_, U'い'), blank = GlyphOf(*font_, U' ');
    ASSERT_NE(a, 0u);
    ASSERT_EQ(w.GlyphAdvance(font, a), 2048);
    ASSERT_EQ(w.GlyphAdvance(font, blank), 1024);
    w.BeginPage(4960, 7016);
    // At their advances: one string, no adjustment.
    RunGlyph plain[] = {{a, 0, U'あ'}, {blank, 84, U' '}, {i, 126, U'い'}};
    w.Text(font, 84, 100, 200, plain, 3);
    // The blank widened by 21 dots (250 thousandths of the em), then い back at its advance.
    RunGlyph wide[] = {{a, 0, U'あ'}, {blank, 84, U' '}, {i, 147, U'い'}};
    w.Text(font, 84, 100, 300, wide, 3);
    // One glyph drawn for two characters: each keeps its own code.
    RunGlyph shared[] = {{a, 0, U'〜'}, {a, 84, U'～'}, {a, 168, U'〜'}};
    w.Text(font, 84, 100, 400, shared, 3);
    w.EndPage();
    ASSERT_TRUE(w.Finish()) << w.Error();
    EXPECT_EQ(w.PageCount(), 1);

    std::string pdf = ReadFd(file_);
    EXPECT_EQ(pdf.substr(0, 8), "%PDF-1.7");
    EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
    std::vector<std::string> streams = Streams(pdf);
    ASSERT_FALSE(streams.empty());
    const std::string& page = streams[0];
    // Codes are handed out in drawing order from 1: あ 1, blank 2, い 3, then 〜 4 and ～ 5.
    // The page's text is one text object: the first run placed by its matrix, each after it
    // moved from the one before.
    EXPECT_NE(page.find("BT\n/F1 84 Tf\n1 0 0 -1 100 200 Tm\n(\x01\x02\x03) Tj\n"
                        "0 -100 Td\n[(\x01\x02)-250(\x03)] TJ\n"
                        "0 -100 Td\n(\x04\x05\x04) Tj\nET\n"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("BT", page.find("BT") + 1), std::string::npos) << page;

    // The Unicode map gives each code its own text.
    bool found = false;
    for (const std::string& s : streams) {
        if (s.find("beginbfchar") == std::string::npos) continue;
        found = true;
        EXPECT_NE(s.find("<01> <3042>"), std::string::npos) << s;
        EXPECT_NE(s.find("<02> <0020>"), std::string::npos);
        EXPECT_NE(s.find("<04> <301C>"), std::string::npos);
        EXPECT_NE(s.find("<05> <FF5E>"), std::string::npos);
    }
    EXPECT_TRUE(found);
    EXPECT_NE(pdf.find("/Type /XRef"), std::string::npos);
}

// The text object ends before anything but text is drawn and the next one is placed by its own
// matrix; a leaned run is placed by its matrix, and so is the run after it.
TEST_F(PdfWriterTest, TextObjectEndsAtLinesRectanglesAndClips) {
    Writer w(fileno(file_), 600, {"t", "Lumeko", 0});
    const int font = w.AddFont(font_, "IPAMincho");
    const uint32_t a = GlyphOf(*font_, U'あ');
    RunGlyph g{a, 0, U'あ'};
    w.BeginPage(4960, 7016);
    w.Text(font, 84, 100, 200, &g, 1);
    w.Text(font, 84, 300, 200, &g, 1);
    w.Line(0, 0, 10, 10, 1);
    w.Text(font, 84, 100, 300, &g, 1);
    w.Text(font, 84, 100, 400, &g, 1, 0.25);
    w.Text(font, 84, 100, 500, &g, 1);
    w.SetClip(0, 0, 50, 50);
    w.Text(font, 84, 10, 20, &g, 1);
    w.ClearClip();
    w.Rectangle(0, 0, 5, 5, -1, 0);
    w.EndPage();
    ASSERT_TRUE(w.Finish()) << w.Error();
    const std::string page = Streams(ReadFd(file_))[0];
    EXPECT_NE(page.find("BT\n/F1 84 Tf\n1 0 0 -1 100 200 Tm\n(\x01) Tj\n200 0 Td\n(\x01) Tj\nET\n"
                        "0 0 m 10 10 l S\n"
                        "BT\n1 0 0 -1 100 300 Tm\n(\x01) Tj\n1 0 0.25 -1 100 400 Tm\n(\x01) Tj\n"
                        "1 0 0 -1 100 500 Tm\n(\x01) Tj\nET\n"
                        "q 0 0 50 50 re W n\nBT\n1 0 0 -1 10 20 Tm\n(\x01) Tj\nET\nQ\n"
                        "0 0 5 5 re f\n"),
              std::string::npos)
        << page;
}

TEST_F(PdfWriterTest, LinesRectanglesAndClipsAreDrawnInDeviceUnits) {
    Writer w(fileno(file_), 600, {"t", "Lumeko", 0});
    w.BeginPage(1200, 600);
    w.Line(10, 20, 300, 20, 3);
    w.Rectangle(50, 60, 10, 20, 0, 192);  // corners in any order: normalised
    w.Rectangle(0, 0, 100, 50, -1, 0);    // filled only
    w.Rectangle(0, 0, 100, 50, 2, kNoFill, 10, 10);
    w.SetClip(5, 5, 105, 55);
    w.Line(0, 0, 1, 1, 3);  // the pen set before the clip is set again inside it
    w.ClearClip();
    w.EndPage();
    ASSERT_TRUE(w.Finish());
    std::string page = Streams(ReadFd(file_))[0];
    EXPECT_EQ(page.substr(0, 30), "0.12 0 0 -0.12 0 72 cm 1 J 1 j");
    EXPECT_NE(page.find("3 w\n10 20 m 300 20 l S\n"), std::string::npos) << page;
    EXPECT_NE(page.find("0.7529 g\n0 w\n10 20 40 40 re B\n"), std::string::npos) << page;
    EXPECT_NE(page.find("0 g\n0 0 100 50 re f\n"), std::string::npos) << page;
    EXPECT_NE(page.find("2 w\n10 0 m 90 0 l "), std::string::npos) << page;
    EXPECT_NE(page.find("q 5 5 100 50 re W n\n3 w\n0 0 m 1 1 l S\nQ\n"), std::string::npos) << page;
}

TEST_F(PdfWriterTest, FontsItCannotEmbedAreRefusedAndWriteErrorsReported) {
    Writer w(fileno(file_), 600, {"t", "Lumeko", 0});
    EXPECT_EQ(w.AddFont(std::make_shared<const std::string>("not a font at all"), "x"), -1);
    EXPECT_EQ(w.AddFont(FontBytes(), "x"), -1);
    // Drawing with no such font, or outside a page, draws nothing and does no harm.
    RunGlyph g{1, 0, U'a'};
    w.Text(3, 84, 0, 0, &g, 1);
    w.Line(0, 0, 1, 1, 1);
    EXPECT_TRUE(w.Finish());

    Writer closed(-1, 600, {"t", "Lumeko", 0});
    closed.BeginPage(100, 100);
    EXPECT_FALSE(closed.Finish());
    EXPECT_NE(closed.Error().find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace lumeko::pdf
