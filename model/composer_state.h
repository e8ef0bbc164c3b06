// The page composer's state record and the content markers the footer drawing reads.
#pragma once

#include <cstdint>

namespace lumeko {

// Where the current sheet stands.
enum class PageState : uint8_t {
    NotBegun,     // no row placed on this sheet yet
    Begun,        // the sheet (or its current half) has its header and rows
    HalfPending,  // bag binding: the next row begins the second half of the sheet
};

// The content marker read by the footer drawing: 1 from a sheet's first row until it ends, 2
// while the footer under the bottom half of a horizontally split sheet is drawn, else 0.
constexpr int kContentNone = 0;
constexpr int kContentBegun = 1;
constexpr int kContentBottomFooter = 2;

// The composer's state. Every pass resets it; the results of a counting pass are kept.
struct ComposerState {
    // Mode: the pass record's, set when the pass starts (CountPages clears it after its
    // count). Nothing is drawn, no document or page calls, no notifications, body references
    // are captured.
    bool Counting = false;

    // Pass counters (the logical line number and the printed row number live with the rows).
    int32_t SheetNumber = 1;
    int32_t LogicalPageNumber = 1;
    int32_t DisplayedPageNumber = 1;
    int32_t RowsInColumn = 0;
    int32_t ColumnsLeft = 0;
    int32_t TopLine = 0;  // logical line number - 1 when the current sheet or half began

    PageState State = PageState::NotBegun;
    int32_t ContentMarker = kContentNone;

    // 1 while odd sheets are printed, 0 while even sheets are (or double-sided is off).
    int32_t PassParity = 0;
    // Whether the current sheet is drawn.
    bool PageSelected = true;

    // Taken once per ComposePages call.
    int32_t RowPitch = 0;    // LinePitch
    int32_t TargetWidth = 0; // LineWidth(Width, LetterSpace)

    // Body references still looking for their first match in this counting pass.
    int32_t PendingReferences = 0;

    // Results of the last counting pass (the sheet total is the shell's PageCount, the line
    // total its LineCount).
    int32_t LogicalPageCount = 1;  // 1 before the first count, as the sheet total
};

}  // namespace lumeko
