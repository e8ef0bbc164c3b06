// The print range of a job without its dialog.
#include "job/print_range.h"

#include "job/context.h"
#include "job/passes.h"

namespace lumeko {

void PrepareRangeWithoutDialog(Context& c) {
    CountDocument(c);
    PrintSettings& p = c.print;
    ApplyPrintRange(p, p.RangeKind, p.FromPage, p.ToPage, c.shell.CurrentPage, c.shell.PageCount,
                    c.style.work.Fukurotoji);
}

}  // namespace lumeko
