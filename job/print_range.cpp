// The print range of a job without its dialog.
#include "job/print_range.h"

#include "job/context.h"
#include "job/passes.h"

namespace lumeko {

DocumentCount PrepareRangeWithoutDialog(Context& c) {
    DocumentCount count = CountForJob(c);
    PrintSettings& p = c.print;
    ApplyPrintRange(p, p.RangeKind, p.FromPage, p.ToPage, c.shell.CurrentPage, count.sheets,
                    c.style.work.Fukurotoji);
    return count;
}

}  // namespace lumeko
