// Page checkpoints: what composing needs to go on from the start of every sheet, recorded by
// the counting pass, so that the preview, a print range and the editor's line lookup start at
// the sheet they need instead of at the file's first byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rows.h"
#include "model/composer_state.h"
#include "model/style.h"
#include "text/file_stamp.h"
#include "text/reader.h"

namespace lumeko {

struct Context;
class DeviceContext;

// The composer's counters at a sheet start. The displayed page number is not kept: it is the
// pass's own base plus the logical pages before the sheet. Side parity and page selection are
// the pass's own too.
struct SheetCounters {
    int32_t SheetNumber = 1;
    int32_t LogicalPageNumber = 1;
    int32_t RowsInColumn = 0;
    int32_t ColumnsLeft = 0;
    int32_t TopLine = 0;
    int32_t ContentMarker = kContentNone;
    PageState State = PageState::NotBegun;
};

// One sheet's start. The reader is kept as a file offset and its small filter state (its buffer
// refills on resuming); its pushed-back characters lie in the shared store of PageCheckpoints. The
// row keeps everything but its buffer, which the next row empties anyway. The drawing position
// is not kept: at a sheet start it is the sheet's text origin, which the resumed pass places
// itself on its own device. The macro texts are the pass's own (its time stamp and the file's
// size and time), so nothing of them is kept per sheet.
struct PageCheckpoint {
    ReaderMark reader;
    uint32_t pushBackAt = 0;
    uint32_t pushBackCount = 0;
    SheetCounters composer;
    RowState rows{.buffer = std::u32string()};
};

// The checkpoints of the last count of a document, valid for the style, file and measuring
// device they were recorded with.
struct PageCheckpoints {
    bool recording = false;  // a counting pass is recording into sheets
    bool valid = false;      // a counting pass recorded every sheet start of the file
    std::string path;
    FileStamp file;  // the file the count read: once it changes, the checkpoints are of no use
    StyleValues style;
    // Where rows were measured: rows of a proportional font with justification depend on the
    // device's metrics, so in that mode only a pass on the same kind of device may use them.
    int32_t measureDpiX = 0;
    int32_t measureDpiY = 0;
    std::vector<PageCheckpoint> sheets;  // [0] is sheet 1
    std::vector<TextChar> pushBack;      // the pushed-back characters of every sheet, one after another
    int32_t finalTopLine = 0;           // TopLine when the counting pass ended
};

// Drops every checkpoint (their room is kept for the next count).
void DropCheckpoints(PageCheckpoints& checkpoints);

// At the start of a counting pass of `layout` whose reader is open on path: forgets the old
// checkpoints and records anew when the file is a regular one.
void BeginRecording(PageCheckpoints& checkpoints, const Context& context, const StyleValues& layout,
                    DeviceContext& dc, std::string_view path);

// Records the start of the current sheet (the counting pass calls it once per sheet, before the
// sheet's first row is built). The row's buffer is lent out for the moment of the copy.
void RecordCheckpoint(PageCheckpoints& checkpoints, Context& context);

// The counting pass went through the whole file: the checkpoints become valid.
void FinishRecording(PageCheckpoints& checkpoints, const Context& context);

// The size in bytes that the checkpoints take, for the benchmarks.
size_t CheckpointBytes(const PageCheckpoints& checkpoints);

// Whether the checkpoints were recorded for the file at path, as `now` describes it (none: it
// cannot be found), under a style that lays the text out like `style`, for a pass in preview
// mode or not on a device of this resolution. Checkpoints of a file or a layout that changed
// are dropped.
bool CheckpointsFit(PageCheckpoints& checkpoints, std::string_view path, const FileStamp* now,
                    const StyleValues& style, bool previewMode, int dpiX, int dpiY);

// Whether the checkpoints were recorded for the file the reader holds open at path, under a
// style that lays it out like `layout` (double-sided printing aside, which only selects
// sheets), measured as rows are measured on dc in the preview's mode or not.
bool CheckpointsApply(PageCheckpoints& checkpoints, const Context& context, const StyleValues& layout,
                      bool previewMode, DeviceContext& dc, std::string_view path);

// The latest checkpoint a pass that first draws sheet `firstSheet` may start at: the start of
// that sheet (or of the last sheet, beyond it), earlier when JumpLine asks for a line before
// it. -1 when the pass starts at the file's start.
int StartCheckpoint(const PageCheckpoints& checkpoints, const Context& context, int64_t firstSheet);

// Puts the pass where checkpoint `index` was recorded, after the pass setup reset everything and
// opened the reader. False when the reader cannot be moved; the pass then starts at the file's
// start as set up.
bool ResumeAtCheckpoint(Context& context, const PageCheckpoints& checkpoints, int index);

}  // namespace lumeko
