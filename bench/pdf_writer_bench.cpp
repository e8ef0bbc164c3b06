// The PDF writer against cairo's PDF surface on the same pages: 1 MiB of the Japanese corpus
// laid out in 80-cell rows, 66 to a page, in IPAMincho at 10 points and 600 dpi, each row one
// glyph run with its text. Reports pages per second and bytes per page of each.
//
// usage: pdf_writer_bench [benchmark options]   (LUMEKO_CORPUS and LUMEKO_FONT override the
// corpus, default bench/corpus/ja-sjis.txt, and the font file)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "bench/bench_corpus.h"
#include "platform/codec.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/spooled_input.h"

namespace {

// Both benchmarks draw the same rows, which are decoded, mapped to glyphs and wrapped once before
// either timed loop starts, so their times hold only the writing of a PDF. Each iteration makes
// one complete document at a path of its own, overwriting that of the iteration before. After the
// loop the size of the last document gives the byte counters, and the file is removed. All
// positions are in printer dots, which cairo gets by scaling.
constexpr int kDpi = 600;
constexpr int kEm = 84;  // 10 points at 600 dpi, as the printer makes the default font
constexpr int kRowsPerPage = 66;
constexpr int kCells = 80;
constexpr double kPageW = 4960, kPageH = 7016;  // A4 in dots

const char* FontPath() {
    const char* f = std::getenv("LUMEKO_FONT");
    return f ? f : "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";
}

// glyphs, x and text run in parallel: index k is the same character in each, and x counts dots
// from the row's left edge. A blank line is a row with all of them empty.
struct Row {
    std::vector<uint32_t> glyphs;
    std::vector<int64_t> x;
    std::u16string text;         // one UTF-16 unit per glyph here (the corpus is in the BMP)
    std::string bytes;           // the row's Shift-JIS bytes
    std::string utf8;
};

struct Corpus {
    std::vector<Row> rows;
    std::shared_ptr<const std::string> font;
};

const Corpus& Load() {
    // The static is filled on the first call only, so the second benchmark gets the rows ready
    // made.
    static Corpus corpus = [] {
        Corpus c;
        std::ifstream in(lumeko::bench::CorpusPath(), std::ios::binary);
        std::string bytes(1 << 20, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(in.gcount()));
        // The 1 MiB read can end inside a line or between the two bytes of a character, so the
        // tail after the last line feed is dropped.
        if (size_t cut = bytes.rfind('\n'); cut != std::string::npos) bytes.resize(cut + 1);
        std::ifstream f(FontPath(), std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        c.font = std::make_shared<const std::string>(s.str());
        // The blob points into the font string without copying it, so c.font must outlive the
        // HarfBuzz objects.
        hb_blob_t* blob = hb_blob_create(c.font->data(), unsigned(c.font->size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        hb_font_t* font = hb_font_create(face);
        unsigned upem = hb_face_get_upem(face);
        std::string byteCounts;
        std::u16string text = lumeko::Cp932ToUtf16(bytes, &byteCounts);
        Row row;
        int cells = 0;
        int64_t at = 0;
        auto push = [&] {
            c.rows.push_back(row);
            row = Row();
            cells = 0;
            at = 0;
        };
        size_t from = 0;
        // from is the byte offset of text[i]. It advances in the loop header so that the continues
        // for CR and LF move it too; otherwise later rows would cut their bytes from the wrong
        // place.
        for (size_t i = 0; i < text.size(); from += size_t(byteCounts[i]), ++i) {
            const char16_t ch = text[i];
            if (ch == u'\r') continue;
            if (ch == u'\n') {
                push();
                continue;
            }
            // A character takes as many cells as it has bytes.
            const int width = byteCounts[i];
            // Wrapping comes before the character is added: at 79 cells a two-byte one would make
            // 81, so it opens the next row at x 0, while a one-byte one still fits.
            if (cells + width > kCells) push();
            // g stays 0, the missing-glyph box, when the font lacks the character; it is added all
            // the same to keep the arrays in step.
            hb_codepoint_t g = 0;
            hb_font_get_nominal_glyph(font, ch, &g);
            row.glyphs.push_back(g);
            row.x.push_back(at);
            row.text += ch;
            row.bytes.append(bytes, from, size_t(width));
            // An unscaled HarfBuzz font gives advances in font units: with 2048 to the em, 1024
            // becomes 42 dots and 2048 becomes 84.
            at += std::lround(hb_font_get_glyph_h_advance(font, g) * double(kEm) / upem);
            cells += width;
        }
        if (!row.glyphs.empty()) push();
        for (Row& r : c.rows) r.utf8 = lumeko::Cp932ToUtf8(r.bytes);
        hb_font_destroy(font);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        return c;
    }();
    return corpus;
}

std::string OutPath(const char* name) {
    return lumeko::TemporaryFolder() + "/lumeko-bench-" + name + ".pdf";
}

void Report(benchmark::State& state, const std::string& path, int pages) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    state.counters["pages"] = pages;
    // pages is the count of one document, hence the product with the iterations; kIsRate divides
    // it by the measured time.
    state.counters["pages/s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes/page"] = double(st.st_size) / pages;
    state.counters["bytes"] = double(st.st_size);
    ::unlink(path.c_str());
}

void BM_OwnWriter(benchmark::State& state) {
    const Corpus& c = Load();
    const std::string path = OutPath("own");
    int pages = 0;
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        lumeko::pdf::Writer w(fd, kDpi, {"bench", "Lumeko", 0});
        int font = w.AddFont(c.font, "IPAMincho");
        std::vector<lumeko::pdf::RunGlyph> run;
        pages = 0;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            if (i % kRowsPerPage == 0) {
                w.BeginPage(kPageW, kPageH);
                ++pages;
            }
            const Row& r = c.rows[i];
            run.clear();
            for (size_t k = 0; k < r.glyphs.size(); ++k)
                run.push_back({r.glyphs[k], r.x[k], char32_t(r.text[k])});
            w.Text(font, kEm, 236, 310 + int64_t(i % kRowsPerPage) * 93, run.data(), run.size());
        }
        if (!w.Finish()) state.SkipWithError(w.Error().c_str());
        ::close(fd);
    }
    Report(state, path, pages);
}

// The glyph numbers found by HarfBuzz hold here because FreeType opens the same file at the same
// face index, 0.
void BM_Cairo(benchmark::State& state) {
    const Corpus& c = Load();
    const std::string path = OutPath("cairo");
    FT_Library ft;
    FT_Init_FreeType(&ft);
    FT_Face face;
    FT_New_Face(ft, FontPath(), 0, &face);
    cairo_font_face_t* cface = cairo_ft_font_face_create_for_ft_face(face, 0);
    int pages = 0;
    for (auto _ : state) {
        // Cairo measures PDF pages in points: 72 / 600 is 0.12, so 4960 by 7016 dots become 595.2
        // by 841.92.
        const double s = 72.0 / kDpi;
        cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kPageW * s, kPageH * s);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "bench");
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Lumeko");
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, s, s);
        cairo_set_font_face(cr, cface);
        cairo_set_font_size(cr, kEm);
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        pages = 0;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            if (i % kRowsPerPage == 0) {
                // cairo_show_page ends a page, so row 0 must not call it or the document would
                // open with a blank one. Finishing the surface writes the last page.
                if (i) cairo_show_page(cr);
                ++pages;
            }
            const Row& r = c.rows[i];
            if (r.glyphs.empty()) continue;
            glyphs.clear();
            clusters.clear();
            // Cairo places glyphs by their baseline, here 0.88 em below the row's top: 383.92 for
            // the first row.
            double y = 310 + double(i % kRowsPerPage) * 93 + kEm * 0.88;
            for (size_t k = 0; k < r.glyphs.size(); ++k) {
                glyphs.push_back({r.glyphs[k], 236.0 + double(r.x[k]), y});
                char16_t ch = r.text[k];
                // Each cluster pairs one glyph with its UTF-8 length, 1 for A and 3 for あ; the
                // lengths must add up to the size of r.utf8, or cairo rejects the text.
                clusters.push_back({ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3, 1});
            }
            // Glyphs with their text, so that cairo too writes the exact characters.
            cairo_show_text_glyphs(cr, r.utf8.data(), int(r.utf8.size()), glyphs.data(), int(glyphs.size()),
                                   clusters.data(), int(clusters.size()), cairo_text_cluster_flags_t(0));
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        // Errors in writing may show only once the surface is finished, so the status is read
        // after that and before the surface is destroyed.
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) state.SkipWithError("cairo failed");
        cairo_surface_destroy(surface);
    }
    Report(state, path, pages);
    cairo_font_face_destroy(cface);
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
}

// The time shown is for a whole document, as one iteration writes every page.
BENCHMARK(BM_OwnWriter)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Cairo)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
