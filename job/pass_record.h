// What one pass over the document works with, fixed when the pass is set up: the layout it
// composes, the device it measures and draws on, the sheets it draws and who hears of its
// progress. The count, the preview paint and the print job each build one; the working style
// and the program's device state are never changed for a pass and put back after it.
#pragma once

#include <cstdint>

#include "engine/geometry.h"
#include "model/print_settings.h"
#include "model/style.h"

namespace lumeko {

class DeviceContext;
class ProgressListener;

struct PassRecord {
    // The style as this pass lays the text out (the working style, with what the pass leaves
    // out of it: double-sided printing for a count or a paint, the stacked halves of a
    // bag-bound sheet in the preview).
    StyleValues layout;
    // The device the pass measures and draws on, and the description of it in the pass's mode:
    // the program's device state for the printer (a count, a print job), a copy of it in the
    // preview's mode at the zoom of the paint.
    DeviceContext* target = nullptr;
    DeviceState* device = nullptr;
    // The sheets drawn and their numbering.
    PrintRange range;
    // Told of the pass's progress while a print job runs; none for a count or a paint.
    ProgressListener* listener = nullptr;
    // A counting pass: nothing is drawn, the totals and the body references are taken.
    bool counting = false;
};

}  // namespace lumeko
