// The background count: a thread that counts one document at a time on a context and a
// measuring device of its own, and hands the totals, sheet starts and captures to the window.
#include "app/background_count.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <QPainter>

#include "job/checkpoints.h"
#include "job/context.h"
#include "job/passes.h"
#include "engine/geometry.h"
#include "model/body_reference.h"
#include "platform/qt/qt_device.h"

namespace lumeko {

int CountOnce(Context& context) { return CountDocument(context); }

namespace {

// What a count tells the user, kept until the window's thread can show it.
class DeferredUi final : public Ui {
public:
    void Beep(Sound sound) override { calls_.push_back({true, sound, {}, {}, {}, {}, {}}); }
    Answer Message(std::string_view text, std::string_view caption, MessageIcon icon, Buttons buttons,
                   Answer defaultAnswer) override {
        calls_.push_back({false, {}, std::string(text), std::string(caption), icon, buttons, defaultAnswer});
        return defaultAnswer;
    }
    // Shows what was kept, in order.
    void Replay(Ui& ui) const {
        for (const Call& call : calls_) {
            if (call.beep)
                ui.Beep(call.sound);
            else
                ui.Message(call.text, call.caption, call.icon, call.buttons, call.answer);
        }
    }

private:
    struct Call {
        bool beep;
        Sound sound;
        std::string text, caption;
        MessageIcon icon;
        Buttons buttons;
        Answer answer;
    };
    std::vector<Call> calls_;
};

// The count's printer: passes every call on to the measuring device, and at every row the
// count lays out (NoteText) or measures, stops the pass once the count is cancelled, the way
// a stopped print job stops the composer.
class CancellingDevice final : public ForwardingDevice {
public:
    CancellingDevice(DeviceContext& inner, const std::atomic<bool>& cancelled, bool& stop)
        : ForwardingDevice(inner), cancelled_(cancelled), stop_(stop) {}

    Extent TextExtent(TextView text) override {
        Check();
        return ForwardingDevice::TextExtent(text);
    }
    void NoteText(TextView text) override {
        Check();
        ForwardingDevice::NoteText(text);
    }

private:
    void Check() {
        if (cancelled_.load(std::memory_order_relaxed)) stop_ = true;
    }
    const std::atomic<bool>& cancelled_;
    bool& stop_;
};

// The size of a regular file; -1 for anything else.
int64_t RegularFileSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace

struct BackgroundCount::Job {
    Context context;  // the count's own
    DeferredUi ui;
    std::atomic<bool> cancelled{false};
    bool finished = false;  // under the mutex
    bool clamp = false;
    // The printer as the count measures on it.
    int dpiX = 0, dpiY = 0, widthMM = 0, heightMM = 0;
};

BackgroundCount::BackgroundCount(Context& context, QObject* parent) : QObject(parent), context_(context) {}

BackgroundCount::~BackgroundCount() {
    Cancel();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void BackgroundCount::SetWorkerHooks(std::function<void()> before,
                                     std::function<void(const Context&, bool)> after) {
    std::lock_guard<std::mutex> lock(mutex_);
    before_ = std::move(before);
    after_ = std::move(after);
}

bool BackgroundCount::Start(bool clamp) {
    Cancel();
    Context& c = context_;
    DeviceContext* printer = c.device.PrinterDC.get();
    // The count measures on a device of its own exactly as on the printer only for the
    // program's own printer devices; a jump to a line moves the sheet shown, which the first
    // paint must not run ahead of.
    const bool background = printer && IsPrinterDevice(*printer) && c.shell.JumpLine == 0 &&
                            RegularFileSize(c.shell.CurrentFile) >= kBackgroundBytes;
    dropped_ = false;
    if (!background) {
        CountOnce(c);
        if (clamp && c.shell.CurrentPage > c.shell.PageCount) c.shell.CurrentPage = c.shell.PageCount;
        return false;
    }

    auto job = std::make_shared<Job>();
    job->clamp = clamp;
    job->dpiX = printer->DpiX();
    job->dpiY = printer->DpiY();
    job->widthMM = printer->HorzSizeMM();
    job->heightMM = printer->VertSizeMM();
    // Everything a count reads, as the window holds it now; the reader, the printer and the
    // printer service are the count's own (none: a count never renews a printer).
    Context& k = job->context;
    k.style = c.style;
    k.rows = c.rows;
    k.composer = c.composer;
    k.position = c.position;
    k.decor = c.decor;
    k.print = c.print;
    k.shell = c.shell;
    k.app = c.app;
    k.options = c.options;
    k.macroFields = c.macroFields;
    k.UseFixedTime = c.UseFixedTime;
    k.FixedTime = c.FixedTime;
    k.ui = &job->ui;
    k.reader.blockSize = c.reader.blockSize;
    k.reader.toldDocument = c.reader.toldDocument;
    DeviceState& d = k.device;
    d.DeviceName = c.device.DeviceName;
    d.PrinterDpiX = c.device.PrinterDpiX;
    d.PrinterDpiY = c.device.PrinterDpiY;
    d.PaperWidthMM = c.device.PaperWidthMM;
    d.PaperHeightMM = c.device.PaperHeightMM;
    d.ScreenDpiY = c.device.ScreenDpiY;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) d.HeaderFooterHeightCache[i][j] = c.device.HeaderFooterHeightCache[i][j];
    // The count records into the room of the last table; the window's passes have no sheet
    // starts until it ends, and the document shows as not yet counted.
    std::swap(k.checkpoints, c.checkpoints);
    DropCheckpoints(c.checkpoints);
    c.shell.PageCount = 0;
    c.shell.LineCount = 0;
    c.composer.LogicalPageCount = 0;
    ResetCapturedTexts(c.options.HeaderMacro);

    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(job);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
    job_ = std::move(job);
    return true;
}

void BackgroundCount::CountNow() {
    Cancel();
    dropped_ = false;
    Context& c = context_;
    CountOnce(c);
    if (c.shell.CurrentPage > c.shell.PageCount) c.shell.CurrentPage = c.shell.PageCount;
}

void BackgroundCount::Cancel() {
    if (!job_) return;
    dropped_ = true;
    // A count not yet begun stays in the queue: it stops at its first row, as soon as its
    // thread comes to it. The window's sheet starts stay empty: the cancelled count's are of
    // no use.
    job_->cancelled.store(true, std::memory_order_relaxed);
    job_.reset();
}

void BackgroundCount::Finish() {
    if (!job_) {
        if (!dropped_) return;
        CountNow();
        emit Counted();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return job_->finished; });
    }
    std::shared_ptr<Job> job = std::move(job_);
    Apply(*job);
    emit Counted();
}

void BackgroundCount::Delivered(const std::shared_ptr<Job>& job) {
    // A count that was cancelled, or waited for already, is not the one the window waits for.
    if (job != job_) return;
    Finish();
}

void BackgroundCount::Apply(Job& job) {
    Context& c = context_;
    Context& k = job.context;
    c.shell.PageCount = k.shell.PageCount;
    c.shell.LineCount = k.shell.LineCount;
    c.composer.LogicalPageCount = k.composer.LogicalPageCount;
    c.options.HeaderMacro = k.options.HeaderMacro;
    std::swap(c.checkpoints, k.checkpoints);
    c.reader.toldDocument = k.reader.toldDocument;
    // A sheet the user went on to meanwhile that lies beyond the text becomes the last one.
    if (job.clamp && c.shell.CurrentPage > c.shell.PageCount)
        c.shell.CurrentPage = c.shell.PageCount;
    else if (c.shell.CurrentPage > std::max(1, c.shell.PageCount))
        c.shell.CurrentPage = std::max(1, c.shell.PageCount);
    job.ui.Replay(UiOf(c));
}

void BackgroundCount::Run() {
    for (;;) {
        std::shared_ptr<Job> job;
        std::function<void()> before;
        std::function<void(const Context&, bool)> after;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            job = queue_.front();
            queue_.pop_front();
            before = before_;
            after = after_;
        }
        if (before) before();
        Context& k = job->context;
        {
            // A device that measures as the printer does and draws nothing; its fonts (and the
            // printer text font the count makes on it) are made and deleted on this thread. A
            // count cancelled before it began stops at its first row.
            QPainter idle;
            std::unique_ptr<DeviceContext> measure =
                MakePainterDevice(idle, job->dpiX, job->dpiY, job->widthMM, job->heightMM);
            ReplacePrinterContext(k.device,
                                  std::make_unique<CancellingDevice>(*measure, job->cancelled, k.print.AbortPrinting));
            CountOnce(k);
            ReplacePrinterContext(k.device, nullptr);
        }
        if (after) after(k, job->cancelled.load(std::memory_order_relaxed));
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job->finished = true;
        }
        done_.notify_all();
        QMetaObject::invokeMethod(this, [this, job] { Delivered(job); }, Qt::QueuedConnection);
    }
}

}  // namespace lumeko
