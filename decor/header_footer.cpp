// Drawing of the text origin, the text frames, the header and footer lines and their rules.
#include "decor/header_footer.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "decor/macros.h"
#include "engine/geometry.h"
#include "platform/codec_chars.h"
#include "platform/device.h"
#include "platform/saturate.h"

namespace lumeko {

namespace {

// The conversions of one millimetre sum, taken as a whole (each conversion truncates, so the
// grouping of the sums decides the positions).
int MX(const DecorContext& c, int64_t mm) { return MmToDeviceX(c.device, ClampToInt(mm)); }
int MY(const DecorContext& c, int64_t mm) { return MmToDeviceY(c.device, ClampToInt(mm)); }

bool EvenSheet(const DecorContext& c) { return c.composer.SheetNumber % 2 == 0; }

// The frames drawn on one sheet at most: a column count kept as stored (up to 2^31 columns)
// must not make one sheet cost more than the text on it.
constexpr int64_t kMaxFrames = 4096;

bool Portrait(const DecorContext& c) { return c.device.PaperHeightMM > c.device.PaperWidthMM; }

// The sizes of one column that every position sum uses, measured on dc with the text font.
struct ColumnSizes {
    int CW = 0;  // column width
    int TH = 0;  // height of one column's rows
    int HO = 0;  // device part of the offset of the second of two stacked halves
    int hh = 0;  // cached header height
    int fh = 0;  // cached footer height
};

ColumnSizes MeasureColumn(const DecorContext& c, DeviceContext& dc) {
    const StyleValues& s = c.style;
    ColumnSizes z;
    z.hh = HeaderFooterHeight(c.device, kHeaderLine);
    z.fh = HeaderFooterHeight(c.device, kFooterLine);
    z.CW = LineWidth(dc, s, c.device, s.Width, s.LetterSpace);
    int64_t cellHeight = CellHeight(dc, s);
    z.TH = ClampToInt(s.Length * cellHeight +
                 (static_cast<int64_t>(s.Length) - 1) * TenthMmToDeviceY(c.device, s.LineSpace));
    z.HO = ClampToInt(z.TH + Flag(s.FooterPrint) * (int64_t{z.fh} + kLineGap) +
                 Flag(s.HeaderPrint) * (int64_t{z.hh} + kLineGap));
    return z;
}

}  // namespace

void SetTextOrigin(const DecorContext& context, DecorState& decor, int xMm, int xDevice, int yMm,
                   int yDevice) {
    const StyleValues& s = context.style;
    DeviceState& device = context.device;
    int64_t frame = static_cast<int64_t>(s.TextBorderMargin) * Flag(s.TextBorder);
    int64_t left = s.LeftMargin + frame;
    int64_t top = s.TopMargin;

    // Even sheets (both halves of a bag-bound one) may mirror the margins. The derived margin
    // is computed on the printer when printing (and counting) and kept for the preview.
    if (EvenSheet(context)) {
        if (s.EvenPageMargin == 1) {
            if (!device.PreviewMode() && device.PrinterDC) {
                decor.KeptRightMargin =
                    ComputeRightMargin(*device.PrinterDC, s, device, context.ui, s.LeftMargin,
                                       s.Width, s.LetterSpace, s.Dangumi, s.DankanMargin);
            }
            left = decor.KeptRightMargin + frame;
        } else if (s.EvenPageMargin == 2) {
            if (!device.PreviewMode() && device.PrinterDC) {
                decor.KeptBottomMargin =
                    ComputeBottomMargin(*device.PrinterDC, s, device, context.ui, s.TopMargin,
                                        s.Length, s.LineSpace, s.DankanMargin);
            }
            top = decor.KeptBottomMargin;
        }
    }

    // The printer's position correction is given for portrait paper; on landscape paper the
    // printer's top edge is the sheet's left edge.
    if (!device.PreviewMode()) {
        if (Portrait(context)) {
            left -= s.HoseiLeftMargin;
            top -= s.HoseiTopMargin;
        } else {
            left -= s.HoseiTopMargin;
            top -= s.HoseiLeftMargin;
        }
    }

    DrawPosition& pos = context.position;
    int64_t x = static_cast<int64_t>(MX(context, xMm + left)) + xDevice;
    int64_t y = static_cast<int64_t>(MY(context, yMm + top)) + yDevice;
    if (device.PreviewMode()) {
        x += pos.PreviewOrigin.x;
        y += pos.PreviewOrigin.y;
    }
    pos.ColumnX = ClampToInt(x);
    pos.RowY = ClampToInt(y);
}

void DrawTextBorder(const DecorContext& context, DecorState& decor, DeviceContext& dc) {
    const StyleValues& s = context.style;
    SetTextOrigin(context, decor, 0, 0, 0, 0);
    if (s.TextBorder != 0) {
        ColumnSizes z = MeasureColumn(context, dc);
        DrawPosition& pos = context.position;
        // Down to the level of the first row.
        int64_t firstRow = pos.RowY;
        if (s.HeaderPrint != 0)
            firstRow += static_cast<int64_t>(MY(context, static_cast<int64_t>(s.TextBorderMargin) +
                                                             s.HeaderMargin)) +
                        z.hh + kLineGap;
        else
            firstRow += MY(context, s.TextBorderMargin);
        pos.RowY = ClampToInt(firstRow);

        int p = context.device.PreviewMode() ? 1 : s.TextBorderWidth;
        int64_t h = p / 2;
        int64_t ox = h + MX(context, s.TextBorderMargin) + kRuleGap;
        int64_t oy = h + MY(context, s.TextBorderMargin) + kRuleGap;
        int64_t gap = MX(context, s.DankanMargin + 2 * static_cast<int64_t>(s.TextBorderMargin));
        int64_t band =
            Flag(s.FooterPrint) * (int64_t{z.fh} + kLineGap) +
            Flag(s.HeaderPrint) * (int64_t{z.hh} + kLineGap) +
            MY(context, static_cast<int64_t>(s.HeaderMargin) * Flag(s.HeaderPrint) +
                            static_cast<int64_t>(s.FooterMargin) * Flag(s.FooterPrint) +
                            2 * static_cast<int64_t>(s.TextBorderMargin) + s.DankanMargin);

        std::unique_ptr<DevicePen> pen = dc.CreatePen(p);
        PenSelection penSelection(dc, pen.get());
        BrushSelection brushSelection(dc, Brush::White);
        int64_t X = pos.ColumnX;
        int64_t Y = pos.RowY;
        for (int64_t k = 0; k <= s.Dangumi && k < kMaxFrames; ++k) {
            int64_t left, top, right, bottom;
            if (s.Fukurotoji == 2) {  // halves one above the other
                left = X - ox;
                top = Y - oy + k * (z.TH + band);
                right = X + ox + z.CW;
                bottom = Y + oy + z.TH + k * (z.TH + band);
            } else {  // columns, or halves side by side
                left = X - ox + k * (z.CW + gap);
                top = Y - oy;
                right = X + k * (z.CW + gap) + ox + z.CW;
                bottom = Y + oy + z.TH;
            }
            if (s.TextBorderRound == 0) {
                dc.Rectangle(ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom));
            } else {
                dc.RoundRect(ClampToInt(left), ClampToInt(top), ClampToInt(right), ClampToInt(bottom),
                             ClampToInt(int64_t{MX(context, 2 * static_cast<int64_t>(s.TextBorderMargin))} + kRuleGap),
                             ClampToInt(int64_t{MY(context, 2 * static_cast<int64_t>(s.TextBorderMargin))} + kRuleGap));
            }
        }
    }
    SetTextOrigin(context, decor, 0, 0, 0, 0);
}

void DrawColumnTop(const DecorContext& context, DecorState& decor, DeviceContext& dc) {
    const StyleValues& s = context.style;
    const ComposerState& composer = context.composer;
    int64_t frame = static_cast<int64_t>(s.TextBorderMargin) * Flag(s.TextBorder);

    if (!composer.Counting && composer.PageSelected && composer.State == PageState::NotBegun)
        DrawTextBorder(context, decor, dc);  // once per sheet: all columns and both halves

    if (composer.State == PageState::HalfPending) {
        ColumnSizes z = MeasureColumn(context, dc);
        if (s.Fukurotoji == 2) {
            SetTextOrigin(context, decor, 0, 0,
                          ClampToInt(static_cast<int64_t>(s.HeaderMargin) * Flag(s.HeaderPrint) + 2 * frame +
                                static_cast<int64_t>(s.FooterMargin) * Flag(s.FooterPrint) +
                                s.DankanMargin),
                          z.HO);
        } else {
            SetTextOrigin(context, decor, ClampToInt(s.DankanMargin + 2 * frame), z.CW, 0, 0);
        }
    }

    int64_t below = 0;
    if (s.HeaderPrint != 0) {
        DrawHeaderFooterLine(context, dc, Utf8ToChars(FullText(s, &StyleValues::HeaderForm)), kHeaderLine);
        below = MY(context, frame + s.HeaderMargin);
    } else {
        below = MY(context, frame);
    }
    context.position.RowY = ClampToInt(context.position.RowY + below);
}

void DrawFooter(const DecorContext& context, DecorState& decor, DeviceContext& dc) {
    const StyleValues& s = context.style;
    if (s.FooterPrint == 0) return;
    const DeviceState& device = context.device;
    int64_t frame = static_cast<int64_t>(s.TextBorderMargin) * Flag(s.TextBorder);

    int64_t top = s.TopMargin;
    if (s.EvenPageMargin == 2 && EvenSheet(context)) top = decor.KeptBottomMargin;
    if (!device.PreviewMode()) top -= Portrait(context) ? s.HoseiTopMargin : s.HoseiLeftMargin;

    ColumnSizes z = MeasureColumn(context, dc);
    int64_t headerMm = static_cast<int64_t>(s.HeaderMargin) * Flag(s.HeaderPrint);
    int64_t y = Flag(s.HeaderPrint) * (int64_t{z.hh} + kLineGap) + z.TH + MY(context, headerMm + top);
    if (context.composer.ContentMarker == kContentBottomFooter) {
        // The bottom half of a sheet split into top and bottom halves.
        y += int64_t{z.HO} + MY(context, headerMm + 2 * frame +
                                    static_cast<int64_t>(s.FooterMargin) * Flag(s.FooterPrint) +
                                    s.DankanMargin);
    }
    if (device.PreviewMode()) y += context.position.PreviewOrigin.y;
    y += static_cast<int64_t>(MY(context, s.FooterMargin + 2 * frame)) + kLineGap;
    context.position.RowY = ClampToInt(y);

    DrawHeaderFooterLine(context, dc, Utf8ToChars(FullText(s, &StyleValues::FooterForm)), kFooterLine);
}

int DrawHeaderFooterLine(const DecorContext& context, DeviceContext& dc, TextView format,
                         int which) {
    const ComposerState& composer = context.composer;
    if (composer.Counting || !composer.PageSelected) return 1;

    const StyleValues& s = context.style;
    const DeviceState& device = context.device;
    bool footer = which != kHeaderLine;

    PrepareDateFields(context.macroFields);
    ExpansionValues values;
    values.CurrentFile = context.currentFile;
    values.DisplayedPage = composer.DisplayedPageNumber;
    values.PageTotal = s.Fukurotoji != 0 ? composer.LogicalPageCount : context.pageCount;
    values.LogicalPage = composer.LogicalPageNumber;
    values.EvenPageHeader = s.EvenPageHeader;
    values.References = &context.references;
    ExpandedFormat texts = ExpandFormat(format, context.macroFields, values);

    // The line spans one half in bag binding, else all columns with their gaps.
    int64_t frame = static_cast<int64_t>(s.TextBorderMargin) * Flag(s.TextBorder);
    int64_t cw = LineWidth(dc, s, device, s.Width, s.LetterSpace);
    int64_t W = s.Fukurotoji != 0
                    ? cw
                    : SatAdd(cw, SatMul(cw + MX(context, s.DankanMargin + 2 * frame), s.Dangumi));
    // Wider than the device's coordinates reach, the line runs to their end; kept within them,
    // the sums below stay within 64 bits.
    W = ClampToInt(W);
    int64_t B = MX(context, frame);

    LogFont lf = footer ? s.FooterFont : s.HeaderFont;
    lf.lfHeight = DeviceFontHeight(device, lf.lfHeight);
    std::unique_ptr<DeviceFont> font = dc.CreateFont(lf);
    FontSelection fontSelection(dc, font.get());

    int64_t L = CellHeight(dc, s);
    int64_t Wc = dc.TextExtent(texts.Centre).cx;
    int64_t Wr = dc.TextExtent(texts.Right).cx;

    BrushSelection brushSelection(dc, Brush::White);
    int p = device.PreviewMode() ? 1 : (footer ? s.FooterKeisenWidth : s.HeaderKeisenWidth);
    int64_t h = p / 2;
    std::unique_ptr<DevicePen> pen = dc.CreatePen(p);
    PenSelection penSelection(dc, pen.get());

    DrawPosition& pos = context.position;
    int64_t X = pos.ColumnX;
    int64_t Y = pos.RowY;
    int kind = footer ? s.FooterKeisen : s.HeaderKeisen;
    if (kind == 1) {
        int64_t ruleY = footer ? Y - h - kRuleGap : Y + L + h + kRuleGap;  // over the footer, under the header
        dc.Line(ClampToInt(X - B - kRuleGap), ClampToInt(ruleY), ClampToInt(X + W + B + kRuleGap), ClampToInt(ruleY));
    } else if (kind == 2) {
        dc.Rectangle(ClampToInt(X - h - B - kRuleGap), ClampToInt(Y - h - kRuleGap), ClampToInt(X + W + B + h + kRuleGap),
                     ClampToInt(Y + L + h + kRuleGap));
    }

    // All three parts are drawn, an empty one as an empty text call that leaves no ink.
    dc.TextOut(ClampToInt(X), ClampToInt(Y), texts.Left);
    dc.TextOut(ClampToInt(X + (W - Wc) / 2), ClampToInt(Y), texts.Centre);
    dc.TextOut(ClampToInt(X + W - Wr), ClampToInt(Y), texts.Right);

    pos.RowY = ClampToInt(Y + L + kLineGap);
    return 0;
}

}  // namespace lumeko
