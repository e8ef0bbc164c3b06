// Counting a big document on a thread of its own: the window shows the first sheet as soon as
// it is composed, and the page total, the scroll bar and the body references follow when the
// count ends. The count works on a context of its own (reader, rows, composer, checkpoints)
// and measures on a device of its own with fonts of its own, so it shares nothing that the
// window changes meanwhile.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QObject>

namespace lumeko {

struct Context;

// The one counting pass of the shell, on a context of its own or the window's:
// CountDocument over shell.CurrentFile.
int CountOnce(Context& context);

class BackgroundCount : public QObject {
    Q_OBJECT
public:
    // Files at least this large are counted in the background. A smaller one is counted before
    // its first sheet shows: that takes a few milliseconds, and its total shows at once.
    static constexpr int64_t kBackgroundBytes = int64_t{1} << 20;

    // The context is the window's; it must outlive this object.
    explicit BackgroundCount(Context& context, QObject* parent = nullptr);
    // Cancels the count and ends the thread.
    ~BackgroundCount() override;

    // Counts shell.CurrentFile as CountDocument does; a count still running is cancelled
    // first. A big file on one of the program's printers (whose measurements a device of the
    // count's own repeats exactly) is counted in the background: until that count ends, the
    // context holds the totals of a document not yet counted (PageCount and LineCount 0, no
    // sheet starts, no captured body references) and Counting() is true. Any other file (and
    // a jump to a line, which moves CurrentPage) is counted at once. With `clamp`, CurrentPage
    // is kept within PageCount once the count is known. Returns true when the count runs in
    // the background.
    bool Start(bool clamp);
    // Counts at once, the way a dialog that needs the totals now asks for them; a background
    // count is cancelled first. CurrentPage is kept within PageCount.
    void CountNow();
    // The totals are not known yet: a background count runs, or one was cancelled and none
    // started since.
    bool Counting() const { return job_ != nullptr || dropped_; }
    // Makes the totals known (Counted follows): waits for the background count and puts its
    // results into the context, or after a cancelled one counts at once; returns at once when
    // they are known.
    void Finish();
    // Drops the background count: it stops after the row it is on and its results are never
    // used. The totals stay unknown until the next count.
    void Cancel();

    // For tests: `before` runs on the count's thread before each count (a test holds it there),
    // `after` once the count's pass ended, with its context and whether it was cancelled.
    void SetWorkerHooks(std::function<void()> before,
                        std::function<void(const Context& counted, bool cancelled)> after);

signals:
    // A background count ended and its results are in the context.
    void Counted();

private:
    struct Job;
    void Run();
    void Apply(Job& job);
    void Delivered(const std::shared_ptr<Job>& job);

    Context& context_;
    std::shared_ptr<Job> job_;  // the count the window waits for
    bool dropped_ = false;      // a count was cancelled and none started since
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stop_ = false;
    std::function<void()> before_;
    std::function<void(const Context&, bool)> after_;
    std::thread thread_;
};

}  // namespace lumeko
