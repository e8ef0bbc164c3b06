// The progress window of a running print job as the composer sees it, and the commands a
// printing pass sends to it.
#pragma once

namespace lumeko {

struct Context;

// The commands a pass sends to the progress window of a running print job.
constexpr int kProgressPassStart = 202;  // at the start of every printing pass
constexpr int kProgressRowDone = 203;    // after every row placed (also outside the range)
constexpr int kProgressTurnPaper = 204;  // between the two sides of a double-sided job

// Commands arrive synchronously; the window reads what it shows from the context (sheet number,
// PageCount, line number, LineCount) and may clear SecondPassWanted when it handles
// kProgressTurnPaper.
class ProgressListener {
public:
    virtual ~ProgressListener() = default;
    virtual void OnProgressCommand(Context& context, int command) = 0;
};

}  // namespace lumeko
