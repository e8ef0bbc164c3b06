// The print range of a job that runs without the print dialog (quick mode, a file dropped on
// the minimised window, the tools): set up as the dialog's OK sets it, from the settings as they
// stand and a fresh count.
#pragma once

#include "job/passes.h"

namespace lumeko {

struct Context;

// Counts shell.CurrentFile, then sets FromPage, ToPage and PageNumberBase from RangeKind as
// the print dialog's OK does (all pages: 1 to the sheets counted; a given range: FromPage and
// ToPage as they are). The double-sided passes need the range of an all-pages job to know that
// the side of the other parity gets a blank back sheet. Returns the count, for the rest of the
// job.
DocumentCount PrepareRangeWithoutDialog(Context& context);

}  // namespace lumeko
