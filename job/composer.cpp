// The page composer: reads the file from its first byte, builds rows, places them into columns,
// half-pages and sheets, and draws the selected sheets with their headers, footers and frames.
#include "job/composer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "decor/header_footer.h"
#include "job/context.h"
#include "platform/ascii.h"
#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "platform/saturate.h"

namespace lumeko {
namespace {

// Closes the reader on every way out of a pass.
class ReaderCloser {
public:
    explicit ReaderCloser(TextReader& reader) : reader_(reader) {}
    ~ReaderCloser() { Close(reader_); }
    ReaderCloser(const ReaderCloser&) = delete;
    ReaderCloser& operator=(const ReaderCloser&) = delete;

private:
    TextReader& reader_;
};

// A row that the breaking rules ended full while it holds nothing would be built again from
// the same input for ever. The row builder avoids that itself; should it ever not, the next
// character is put on the row here, so that every pass moves through the text.
void EnsureProgress(Context& c) {
    RowState& row = c.rows;
    // (A row whose text is still bytes holds them.)
    if (row.endKind != RowEnd::Full || row.length != row.textStart || row.pendingBytes != nullptr) return;
    const int first = ReadChar(c.reader);
    if (first == kNoChar) {
        row.endKind = RowEnd::EndOfText;
        return;
    }
    if (row.buffer.size() < static_cast<size_t>(row.length) + 2) row.buffer.resize(row.length + 2);
    row.buffer[row.length++] = static_cast<TextChar>(first);
    row.width += CharCells(static_cast<TextChar>(first));
    row.buffer[row.length] = U'\0';
}

void Notify(Context& c, const PassRecord& pass, int command) {
    if (pass.counting || !pass.listener) return;
    pass.listener->OnProgressCommand(c, command);
}

// Pass setup step 4: counters, page state, columns, reader push-back and the row state.
void ResetPassCounters(Context& c, const PassRecord& pass) {
    ComposerState& k = c.composer;
    const StyleValues& s = pass.layout;
    const PrintRange& range = pass.range;
    k.Counting = pass.counting;
    k.SheetNumber = 1;
    k.LogicalPageNumber = 1;
    k.DisplayedPageNumber = range.RangeKind == 0
                                ? range.PageNumberBase
                                : WrapAdd(range.PageNumberBase, 1 - static_cast<int64_t>(range.FromPage));
    k.RowsInColumn = 0;
    k.ColumnsLeft = s.Dangumi;
    k.TopLine = 0;
    k.State = PageState::NotBegun;
    k.ContentMarker = kContentNone;
    k.PageSelected = true;
    ResetRowPass(c.rows);
}

// Row loop step 1: whether the current sheet is drawn; false in `passEnds` when the sheet lies
// beyond the range.
void SelectPage(Context& c, const PassRecord& pass, bool& passEnds) {
    ComposerState& k = c.composer;
    const int32_t doubleSide = pass.layout.DoubleSide;
    const PrintRange& range = pass.range;
    k.PageSelected = !(doubleSide != 0 && k.SheetNumber % 2 != k.PassParity);
    passEnds = false;
    if (range.RangeKind != 0) {
        if (range.FromPage == range.ToPage) k.PageSelected = true;
        if (k.SheetNumber < range.FromPage) k.PageSelected = false;
        if (k.SheetNumber > range.ToPage) passEnds = true;
    }
}

// Whether the finished row is the form-feed string (the row's text after its prefix, character
// for character, over the whole row).
bool MatchesFormFeedString(const Context& c, TextView formFeedString) {
    if (formFeedString.empty()) return false;
    const TextView body = RowBody(c.rows);
    if (body.size() != formFeedString.size()) return false;
    for (size_t i = 0; i < body.size(); ++i)
        if (CharValue(body[i]) != CharValue(formFeedString[i])) return false;
    return true;
}

int CountPendingReferences(const BodyReferenceTable& table) {
    int n = 0;
    for (const BodyReference& ref : table) n += ref.Pending && ref.Keyword[0] != '\0';
    return n;
}

// Counts a drawn row in its column: the column ends after its Length-th row.
void CountRow(Context& c, const PassRecord& pass, DeviceContext& dc) {
    ComposerState& k = c.composer;
    if (k.RowsInColumn + 1 < pass.layout.Length)
        ++k.RowsInColumn;
    else
        EndColumn(c, pass, dc);
    Notify(c, pass, kProgressRowDone);
}

// Runs once per row of every pass, so kept inline in the row loop.
[[gnu::always_inline]] inline void DrawCurrentRow(Context& c, const PassRecord& pass, DeviceContext& dc) {
    if (c.composer.Counting) {
        // Nothing is drawn; the row only moves the position on, as DrawRow would. The device
        // sees its characters, so that what no font has is told before anything prints.
        if (dc.NotesText()) dc.NoteText(RowText(c.rows));
        c.position.RowY = ClampToInt(static_cast<int64_t>(c.position.RowY) + c.composer.RowPitch);
        return;
    }
    RowView view{RowText(c.rows), c.rows.gaps, c.rows.endedByLineFeed, c.rows.pushedOut};
    DrawRow(dc, pass.layout, *pass.device, c.position, view, c.composer.RowPitch, c.composer.PageSelected);
}

// Sheet end: the counters move on, the origin returns to the sheet's top left.
void FinishSheet(Context& c, const PassRecord& pass, DeviceContext& dc) {
    ComposerState& k = c.composer;
    k.ContentMarker = kContentNone;
    k.DisplayedPageNumber = WrapAdd(k.DisplayedPageNumber, 1);
    ++k.SheetNumber;
    ++k.LogicalPageNumber;
    k.State = PageState::NotBegun;
    k.RowsInColumn = 0;
    SetTextOrigin(c, pass, 0, 0, 0, 0);
    EndSheet(c, pass, dc);
}

// Characters compared by what they are (not by which duplicate code of CP932 gave them),
// ASCII letters without regard to case when asked.
bool SameChar(TextChar a, TextChar b, bool exactCase) {
    const char32_t x = CharValue(a), y = CharValue(b);
    if (exactCase || x >= 0x80 || y >= 0x80) return x == y;
    return FoldAscii(static_cast<uint8_t>(x)) == FoldAscii(static_cast<uint8_t>(y));
}

// The index of the character that begins at 1-based cell column `column` of text (columns
// below 1 are the first); npos when the column lies inside a character or past the end, where
// `after` tells whether a column inside a character gives the character after it instead.
size_t IndexAtColumn(TextView text, int32_t column, bool after) {
    const int64_t want = std::max<int32_t>(column, 1) - 1;
    int64_t cells = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (CharCells(text[i]) == 0) continue;
        if (cells == want) return i;
        if (cells > want) return after ? i : TextView::npos;
        cells += CharCells(text[i]);
    }
    return cells == want || (after && cells > want) ? text.size() : TextView::npos;
}

}  // namespace

int StartDocument(DeviceContext& dc, std::string_view path) { return dc.StartDoc(path); }

DeviceContext* RenewPrinterDocument(Context& c) {
    DeviceState& device = c.device;
    // A stopped job's document is cancelled, not ended: nothing half-printed reaches the
    // printer, and the PDF printer leaves no partial file.
    if (device.PrinterDC) {
        if (c.print.AbortPrinting)
            device.PrinterDC->AbortDoc();
        else
            device.PrinterDC->EndDoc();
    }
    // The old context goes first (its text font with it), as a deleted device context would.
    ReplacePrinterContext(device, nullptr);
    std::unique_ptr<DeviceContext> fresh;
    if (c.printers) {
        PrinterSettings settings = c.printerSettings;
        fresh = CreatePrinterContext(*c.printers, device.DeviceName, settings);
    }
    ReplacePrinterContext(device, std::move(fresh));
    return device.PrinterDC.get();
}

void CaptureBodyReferences(Context& c) {
    if (c.composer.PendingReferences <= 0) return;
    const TextView text = RowBody(c.rows);
    for (BodyReference& ref : c.options.HeaderMacro) {
        if (!ref.Pending || ref.Keyword[0] == '\0') continue;
        // Columns count cells, as a CP932 byte is one: the keyword must begin a character at
        // its column, and the capture begins with the character at the reference column.
        // The typed keyword: its full text where the CP932 field could not hold it.
        const std::string_view full = StoredFullKeyword(ref);
        const TextString keyword = full.empty() ? Cp932ToChars(FixedText(ref.Keyword)) : Utf8ToChars(full);
        const size_t keyAt = IndexAtColumn(text, ref.PosKey, false);
        if (keyAt == TextView::npos || text.size() - keyAt < keyword.size()) continue;
        bool match = true;
        for (size_t i = 0; i < keyword.size() && match; ++i)
            match = SameChar(text[keyAt + i], keyword[i], ref.LSflag == 1);
        if (!match) continue;
        // Nothing when the reference column lies past the end of the row.
        const size_t refAt = IndexAtColumn(text, ref.PosRef, true);
        TextView captured;
        if (refAt != TextView::npos && refAt < text.size()) {
            captured = text.substr(refAt);
            if (ref.LenRef > 0) {
                // Whole characters within LenRef cells.
                size_t n = 0;
                int64_t cells = 0;
                while (n < captured.size() && cells + CharCells(captured[n]) <= ref.LenRef)
                    cells += CharCells(captured[n++]);
                captured = captured.substr(0, n);
            }
        }
        SetCapturedText(ref, captured);  // cut to 255 cells
        ref.Pending = false;
        --c.composer.PendingReferences;
    }
}

void BeginColumn(Context& c, const PassRecord& pass, DeviceContext& dc) {
    ComposerState& k = c.composer;
    if (k.State != PageState::NotBegun && k.State != PageState::HalfPending) return;
    if (k.State == PageState::NotBegun && !k.Counting && k.PageSelected) dc.StartPage();
    // Starting a page resets the printer device context's selected objects.
    if (!pass.device->PreviewMode()) SelectPrinterTextFont(*pass.device, pass.layout);
    DrawColumnTop(c, pass, dc);
    k.State = PageState::Begun;
    k.ContentMarker = kContentBegun;
    k.TopLine = c.rows.logicalLineNumber - 1;
}

void EndSheet(Context& c, const PassRecord& pass, DeviceContext& dc) {
    if (!pass.device->PreviewMode() && !c.composer.Counting && c.composer.PageSelected) dc.EndPage();
}

void EndColumn(Context& c, const PassRecord& pass, DeviceContext& dc) {
    ComposerState& k = c.composer;
    const StyleValues& s = pass.layout;
    DeviceState& device = *pass.device;
    if (k.State != PageState::Begun) return;
    // A column count below 0 cannot come from the layout dialog; it is taken as one column.
    if (s.Dangumi <= 0) {
        DrawFooter(c, pass, dc);
        FinishSheet(c, pass, dc);
        return;
    }
    if (k.ColumnsLeft > 0) {
        // A further column follows on this sheet; its footer was drawn after the first one.
        if (k.ColumnsLeft == s.Dangumi) DrawFooter(c, pass, dc);
        const int hh = HeaderFooterHeight(device, 0);
        const int fh = HeaderFooterHeight(device, 1);
        using I64 = int64_t;
        const I64 frame = I64{s.TextBorderMargin} * Flag(s.TextBorder);
        if (s.Fukurotoji == 2) {
            const I64 mm = I64{s.HeaderMargin} * Flag(s.HeaderPrint) + I64{s.FooterMargin} * Flag(s.FooterPrint) +
                           frame + s.DankanMargin;
            const I64 dev = Flag(s.FooterPrint) * (I64{fh} + kLineGap) + Flag(s.HeaderPrint) * (I64{hh} + kLineGap) +
                            SatAdd(I64{s.Length} * CellHeight(dc, s),
                                   (I64{s.Length} - 1) * TenthMmToDeviceY(device, s.LineSpace));
            SetTextOrigin(c, pass, 0, 0, ClampToInt(mm), ClampToInt(dev));
        } else {
            const I64 n = I64{s.Dangumi} - k.ColumnsLeft + 1;
            const I64 xMm = SatMul(n, I64{s.DankanMargin} + 2 * frame);
            const I64 xDev = SatMul(n, LineWidth(dc, s, device, s.Width, s.LetterSpace));
            const I64 yMm = I64{s.HeaderMargin} * Flag(s.HeaderPrint) + frame;
            const I64 yDev = Flag(s.HeaderPrint) * (I64{hh} + kLineGap);
            SetTextOrigin(c, pass, ClampToInt(xMm), ClampToInt(xDev), ClampToInt(yMm), ClampToInt(yDev));
        }
        --k.ColumnsLeft;
        k.RowsInColumn = 0;
        if (s.Fukurotoji != 0) {
            // The second half of a bag-bound sheet gets its own header and page number.
            ++k.LogicalPageNumber;
            k.DisplayedPageNumber = WrapAdd(k.DisplayedPageNumber, 1);
            k.State = PageState::HalfPending;
        }
        return;
    }
    if (s.Fukurotoji != 0) {
        if (s.Fukurotoji == 2) k.ContentMarker = kContentBottomFooter;
        DrawFooter(c, pass, dc);
    }
    k.ColumnsLeft = s.Dangumi;
    FinishSheet(c, pass, dc);
}

namespace {

// How the rows of one side ended.
enum class SideEnd { TextOrRange, Stopped };

// Places the rows of one side on dc until the text or the page range ends, or printing is
// stopped.
SideEnd PlaceRows(Context& c, const PassRecord& pass, DeviceContext& dc, TextView formFeedText) {
    ComposerState& k = c.composer;
    const StyleValues& s = pass.layout;
    // The next sheet whose start a count records (never, when it records none).
    int32_t recordAt = k.Counting && c.checkpoints.recording
                           ? static_cast<int32_t>(c.checkpoints.sheets.size()) + 1
                           : std::numeric_limits<int32_t>::max();
    for (;;) {
        if (k.SheetNumber >= recordAt) [[unlikely]] {
            RecordCheckpoint(c.checkpoints, c);
            recordAt = c.checkpoints.recording ? k.SheetNumber + 1 : std::numeric_limits<int32_t>::max();
        }
        bool rangeEnded = false;
        SelectPage(c, pass, rangeEnded);
        if (rangeEnded) return SideEnd::TextOrRange;

        const int32_t lineAtStart = c.rows.logicalLineNumber;
        AssembleRow(c.rows, c.reader, s, dc, k.TargetWidth);
        EnsureProgress(c);
        if (c.shell.JumpLine != 0 && c.shell.JumpLine == lineAtStart) {
            c.shell.CurrentPage = k.SheetNumber;
            c.shell.JumpLine = 0;
        }
        // An empty last row is never drawn, however it ended (a form feed that ends the text
        // leaves one, holding no more than its line number).
        if (c.rows.width == 0 && (c.rows.endKind == RowEnd::EndOfText || c.reader.EndOfText))
            return SideEnd::TextOrRange;

        // The form-feed string is compared with every row, whatever ended it.
        const bool formFeed = c.rows.endKind == RowEnd::FormFeed;
        const bool formFeedString = MatchesFormFeedString(c, formFeedText);
        if (formFeed || formFeedString) {
            if (formFeedString) ClearRow(c.rows);
            // A row that ends in a form feed keeps its text: it is drawn, also at the top
            // of a column. The form feed then ends the column, unless the column is still
            // empty (its first row not yet placed, or the row just ended it): a form feed
            // never makes an empty column or sheet.
            if (k.RowsInColumn > 0 || c.rows.width > 0) {
                BeginColumn(c, pass, dc);
                DrawCurrentRow(c, pass, dc);
                CountRow(c, pass, dc);
            }
            if (k.RowsInColumn > 0) EndColumn(c, pass, dc);
            c.rows.newLogicalLine = true;
        } else {
            if (k.Counting) CaptureBodyReferences(c);
            BeginColumn(c, pass, dc);
            DrawCurrentRow(c, pass, dc);
            CountRow(c, pass, dc);
        }
        if (!pass.device->PreviewMode() && c.print.AbortPrinting) return SideEnd::Stopped;
    }
}

// The end of one side, after the text or the range ended: the last column and sheet end and,
// for a double-sided job, a blank sheet evens out the side that has one sheet fewer. Returns
// true when the job ends with this side because a single page was chosen.
bool EndSide(Context& c, const PassRecord& pass, DeviceContext& dc) {
    ComposerState& k = c.composer;
    const StyleValues& s = pass.layout;
    const PrintRange& range = pass.range;
    Close(c.reader);
    EndColumn(c, pass, dc);
    if (s.Dangumi > 0 && k.ColumnsLeft != s.Dangumi) {
        // The text ended in a column other than the last one. The sheet ends, and with it
        // its logical page; a bag-bound sheet counted its second half's page already.
        ++k.SheetNumber;
        if (s.Fukurotoji == 0) ++k.LogicalPageNumber;
        EndSheet(c, pass, dc);
    }
    if (range.RangeKind != 0 && range.FromPage == range.ToPage) return true;

    // The pass of the other parity than FromPage gives one sheet fewer: a blank sheet
    // carries the back of the last one out of the printer.
    if (s.DoubleSide != 0 && int64_t{range.ToPage} - range.FromPage > 1 &&
        ((k.PassParity == 0 && k.SheetNumber % 2 == 0 && range.FromPage % 2 != 0) ||
         (k.PassParity == 1 && k.SheetNumber % 2 != 0 && range.FromPage % 2 == 0))) {
        k.PageSelected = true;
        dc.StartPage();
        static const TextString blank = AsciiChars(" ");
        dc.TextOut(c.position.ColumnX, c.position.RowY, blank);
        EndSheet(c, pass, dc);
    }
    return false;
}

}  // namespace

int ComposePages(Context& c, const PassRecord& pass, std::string_view pathView) {
    ComposerState& k = c.composer;
    const std::string path(pathView);
    DeviceContext* dc = pass.target;
    DeviceState& device = *pass.device;
    if (!dc) return 1;

    // The reader and the row state are reset before the file is tried, so that a pass over a
    // file that cannot be read leaves the totals of an empty document behind.
    ResetPassCounters(c, pass);
    const StyleValues& s = pass.layout;
    if (!ResetReader(c.reader, path.c_str(), s)) return 1;
    ReaderCloser closer(c.reader);

    // The row pitch and width, and the rows of a proportional font, are measured with the text
    // font, also on a printer context that was just made (a count after a print job).
    if (!device.PreviewMode()) SelectPrinterTextFont(device, s);
    k.RowPitch = LinePitch(*dc, s, device);
    k.TargetWidth = LineWidth(*dc, s, device, s.Width, s.LetterSpace);
    c.print.SecondPassWanted = 1;
    k.PassParity = s.DoubleSide % 2;
    c.macroFields.TimeStamp = PassTime(c);
    PrepareFileFields(c.macroFields, c.shell.CurrentFile);
    if (k.Counting) ResetCapturedTexts(c.options.HeaderMacro);
    k.PendingReferences = k.Counting ? CountPendingReferences(c.options.HeaderMacro) : 0;
    const TextString formFeedText = Utf8ToChars(FullText(s, &StyleValues::FormFeedString));
    // A pass that draws a range goes on from the start of its first sheet when the last count
    // recorded it for this file and layout; the count records them.
    int checkpoint = -1;
    if (k.Counting)
        BeginRecording(c.checkpoints, c, s, *dc, path);
    else if (pass.range.RangeKind != 0 && CheckpointsApply(c.checkpoints, c, s, device.PreviewMode(), *dc, path))
        checkpoint = StartCheckpoint(c.checkpoints, c, pass.range.FromPage);

    bool renewed = false;  // the printer context is a new one, for the second side
    for (;;) {
        // One side: every pass (also the second side) starts here.
        Notify(c, pass, kProgressPassStart);
        ResetPassCounters(c, pass);
        if (renewed && !device.PreviewMode()) SelectPrinterTextFont(device, s);
        if (checkpoint >= 0) ResumeAtCheckpoint(c, c.checkpoints, checkpoint);
        SetTextOrigin(c, pass, 0, 0, 0, 0);
        if (PlaceRows(c, pass, *dc, formFeedText) == SideEnd::Stopped) return 1;
        if (EndSide(c, pass, *dc)) return 0;

        if (int64_t{s.DoubleSide} + k.PassParity != 2) return 0;
        // The first side of a double-sided job is done: a new document for the second.
        dc = RenewPrinterDocument(c);
        renewed = true;
        if (k.SheetNumber > 2) Notify(c, pass, kProgressTurnPaper);
        if (c.print.SecondPassWanted == 0) return 0;
        if (!dc) return 1;
        if (!ResetReader(c.reader, path.c_str(), s)) return 1;
        if (StartDocument(*dc, PrintDocumentName(c.shell, path)) <= 0) return 1;
        k.PassParity = 1 - k.PassParity;
    }
}

void TellTextProblems(Context& c, std::string_view path) {
    const TextProblems& p = c.reader.decode.utf8.problems;
    // Characters no installed font has, as the printer met them in the counting pass.
    const DeviceContext* dc = c.device.PrinterDC.get();
    const size_t undrawable = dc ? dc->UndrawableChars() : 0;
    if ((!p.Any() && undrawable == 0) || c.reader.toldDocument == path) return;
    c.reader.toldDocument = std::string(path);
    std::string what;
    auto add = [&what](const char* part, size_t count) {
        if (!what.empty()) what += UiText("lumeko::Job", "、");
        what += FillIn(UiText("lumeko::Job", part), {std::to_string(count)});
    };
    if (p.unprintable != 0) add(LUMEKO_TEXT("lumeko::Job", "そのまま印刷できない文字が%1個"), p.unprintable);
    if (p.malformed != 0) add(LUMEKO_TEXT("lumeko::Job", "文字コードとして正しくないバイトが%1個"), p.malformed);
    if (undrawable != 0) add(LUMEKO_TEXT("lumeko::Job", "どのフォントにもない文字が%1種類"), undrawable);
    const std::string_view shown = ShownPath(c.shell, path);
    const size_t slash = shown.rfind('/');
    const std::string name(slash == std::string_view::npos ? shown : shown.substr(slash + 1));
    const std::string where =
        p.Any() ? FillIn(UiText("lumeko::Job", "（最初は%1行目）"), {std::to_string(c.reader.firstProblemLine)})
                : std::string();
    const std::string text =
        FillIn(UiText("lumeko::Job", "「%1」には%2あります%3。代わりの印で印刷します。"), {name, what, where});
    Ui& ui = UiOf(c);
    ui.Beep(Sound::Warning);
    ui.Message(Utf8ToCp932(text), "Lumeko", MessageIcon::Warning, Buttons::Ok, Answer::Ok);
}

PassRecord CountPass(Context& c) {
    PassRecord pass;
    pass.layout = c.style.work;
    // Double-sided printing only chooses the sheets a pass draws; a count takes them all.
    pass.layout.DoubleSide = 0;
    pass.target = c.device.PrinterDC.get();
    pass.device = &c.device;
    pass.range = RangeOf(c.print);
    pass.range.RangeKind = 0;
    pass.counting = true;
    return pass;
}

PassRecord PrintPass(Context& c, ProgressListener* listener) {
    PassRecord pass;
    pass.layout = c.style.work;
    pass.target = c.device.PrinterDC.get();
    pass.device = &c.device;
    pass.range = RangeOf(c.print);
    pass.listener = listener;
    return pass;
}

void CountPages(Context& c, std::string_view path) {
    ComposerState& k = c.composer;
    const PassRecord pass = CountPass(c);
    // A file that cannot be read leaves the totals of an empty document and no captures.
    ResetCapturedTexts(c.options.HeaderMacro);
    ResetPassCounters(c, pass);
    DropCheckpoints(c.checkpoints);
    if (DeviceContext* dc = pass.target) {
        dc->ForgetUndrawableChars();
        ComposePages(c, pass, path);
        FinishRecording(c.checkpoints, c);
    }
    TellTextProblems(c, path);
    c.shell.PageCount = k.SheetNumber - 1;
    k.LogicalPageCount = k.LogicalPageNumber - 1;
    c.shell.LineCount = c.rows.logicalLineNumber;
    k.Counting = false;
}

}  // namespace lumeko
