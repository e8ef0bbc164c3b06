// Page checkpoints: recorded at every sheet start of a counting pass, checked against the file,
// the style and the measuring device, and resumed from by the passes that draw a sheet.
#include "job/checkpoints.h"

#include <cstring>
#include <limits>

#include "job/composer.h"
#include "job/context.h"
#include "platform/device.h"

namespace lumeko {
namespace {

bool SameFont(const StyleFont& a, const StyleFont& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether two styles lay a text out alike. Double-sided printing only chooses which sheets a
// pass draws (the count runs with it off), so it is left out of the comparison.
bool SameLayout(const StyleValues& a, const StyleValues& b) {
    StyleValues other = b;
    other.DoubleSide = a.DoubleSide;
    return !StyleChanged(Style{a, other}) && SameFont(a.TextFont, b.TextFont) &&
           SameFont(a.HeaderFont, b.HeaderFont) && SameFont(a.FooterFont, b.FooterFont);
}

}  // namespace

void DropCheckpoints(PageCheckpoints& k) {
    // The room is kept: the document is counted again after every change, and a table made
    // anew each time would cost the count its page faults.
    k.recording = false;
    k.valid = false;
    k.path.clear();
    k.file = FileStamp{};
    k.sheets.clear();
    k.pushBack.clear();
    k.finalTopLine = 0;
}

void BeginRecording(PageCheckpoints& k, const Context& c, const StyleValues& layout, DeviceContext& dc,
                    std::string_view path) {
    DropCheckpoints(k);
    if (!FileStampOf(c.reader.file, k.file)) return;
    k.path.assign(path);
    k.style = layout;
    k.measureDpiX = dc.DpiX();
    k.measureDpiY = dc.DpiY();
    k.recording = true;
}

void RecordCheckpoint(PageCheckpoints& k, Context& c) {
    if (!k.recording) return;
    const std::span<const TextChar> pushed = PushedBack(c.reader);
    if (k.pushBack.size() + pushed.size() > std::numeric_limits<uint32_t>::max()) {
        k.recording = false;  // a table this size is no help; the passes start at the file's start
        return;
    }
    PageCheckpoint& p = k.sheets.emplace_back();
    p.reader = MarkReader(c.reader);
    p.pushBackAt = static_cast<uint32_t>(k.pushBack.size());
    p.pushBackCount = static_cast<uint32_t>(pushed.size());
    k.pushBack.insert(k.pushBack.end(), pushed.begin(), pushed.end());

    const ComposerState& s = c.composer;
    p.composer = SheetCounters{s.SheetNumber, s.LogicalPageNumber, s.RowsInColumn, s.ColumnsLeft,
                               s.TopLine,     s.ContentMarker,     s.State};

    // Everything of the row but its buffer, which the next row empties anyway: the buffer is
    // lent out while the row is copied.
    RowState& row = c.rows;
    std::u32string buffer;
    buffer.swap(row.buffer);
    p.rows = row;
    row.buffer.swap(buffer);
}

void FinishRecording(PageCheckpoints& k, const Context& c) {
    if (!k.recording) return;
    k.recording = false;
    k.valid = true;
    k.finalTopLine = c.composer.TopLine;
}

size_t CheckpointBytes(const PageCheckpoints& k) {
    return k.sheets.size() * sizeof(PageCheckpoint) + k.pushBack.size() * sizeof(TextChar);
}

bool CheckpointsFit(PageCheckpoints& k, std::string_view path, const FileStamp* now,
                    const StyleValues& style, bool previewMode, int dpiX, int dpiY) {
    if (!k.valid || k.path != path) return false;
    if (!now || !(*now == k.file)) {
        DropCheckpoints(k);  // the file changed: they can never apply again
        return false;
    }
    if (!SameLayout(style, k.style)) {
        DropCheckpoints(k);  // the shell counts again after a change of layout
        return false;
    }
    if (RowsAreProportional(style) && (previewMode || dpiX != k.measureDpiX || dpiY != k.measureDpiY))
        return false;
    return true;
}

bool CheckpointsApply(PageCheckpoints& k, const Context& c, const StyleValues& layout, bool previewMode,
                      DeviceContext& dc, std::string_view path) {
    FileStamp now;
    const bool stamped = FileStampOf(c.reader.file, now);
    return CheckpointsFit(k, path, stamped ? &now : nullptr, layout, previewMode, dc.DpiX(), dc.DpiY());
}

int StartCheckpoint(const PageCheckpoints& k, const Context& c, int64_t firstSheet) {
    if (k.sheets.empty() || firstSheet <= 1) return -1;
    int64_t index = std::min<int64_t>(firstSheet, static_cast<int64_t>(k.sheets.size())) - 1;
    // A line asked for on the command line is looked for in every row the pass builds; a
    // row before the checkpoint may begin at that line when it is not beyond the checkpoint's.
    const int32_t jump = c.shell.JumpLine;
    while (index > 0 && jump != 0 && jump <= k.sheets[static_cast<size_t>(index)].rows.logicalLineNumber)
        --index;
    return index > 0 ? static_cast<int>(index) : -1;
}

bool ResumeAtCheckpoint(Context& c, const PageCheckpoints& k, int index) {
    const PageCheckpoint& p = k.sheets[static_cast<size_t>(index)];
    const std::span<const TextChar> pushed(k.pushBack.data() + p.pushBackAt, p.pushBackCount);
    if (!ResumeReader(c.reader, p.reader, pushed)) return false;

    std::u32string buffer = std::move(c.rows.buffer);
    c.rows = p.rows;
    c.rows.buffer = std::move(buffer);
    ClearRow(c.rows);

    ComposerState& s = c.composer;
    const SheetCounters& n = p.composer;
    s.SheetNumber = n.SheetNumber;
    // The displayed number starts at the pass's base and moves with the logical page.
    s.DisplayedPageNumber = WrapAdd(s.DisplayedPageNumber, int64_t{n.LogicalPageNumber} - 1);
    s.LogicalPageNumber = n.LogicalPageNumber;
    s.RowsInColumn = n.RowsInColumn;
    s.ColumnsLeft = n.ColumnsLeft;
    s.TopLine = n.TopLine;
    s.ContentMarker = n.ContentMarker;
    s.State = n.State;
    return true;
}

}  // namespace lumeko
