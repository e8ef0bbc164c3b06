// Printing without a dialog, and the windowless quick mode.
#include "app/headless.h"

#include <algorithm>
#include <cstdio>

#include <QPageSize>

#include "app/print_job_ui.h"
#include "job/composer.h"
#include "job/passes.h"
#include "job/print_range.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/qt/qt_device.h"
#include "platform/spooled_input.h"

namespace lumeko {

namespace {

// Passes every call on, and notes where each document went and whether it was finished.
class ReportingDevice final : public DeviceContext {
public:
    ReportingDevice(std::unique_ptr<DeviceContext> inner, std::string printerName,
                    std::shared_ptr<std::vector<PrintedDocument>> log)
        : inner_(std::move(inner)), printerName_(std::move(printerName)), log_(std::move(log)) {}

    Extent TextExtent(TextView text) override { return inner_->TextExtent(text); }
    int DpiX() const override { return inner_->DpiX(); }
    int DpiY() const override { return inner_->DpiY(); }
    int HorzSizeMM() const override { return inner_->HorzSizeMM(); }
    int VertSizeMM() const override { return inner_->VertSizeMM(); }
    std::unique_ptr<DeviceFont> CreateFont(const LogFont& lf) override { return inner_->CreateFont(lf); }
    DeviceFont* SelectFont(DeviceFont* font) override { return inner_->SelectFont(font); }
    DeviceFont* SelectedFont() const override { return inner_->SelectedFont(); }
    std::unique_ptr<DevicePen> CreatePen(int width) override { return inner_->CreatePen(width); }
    DevicePen* SelectPen(DevicePen* pen) override { return inner_->SelectPen(pen); }
    Brush SelectBrush(Brush brush) override { return inner_->SelectBrush(brush); }
    void TextOut(int x, int y, TextView text) override { inner_->TextOut(x, y, text); }
    int64_t CountUndrawable(TextView text) override { return inner_->CountUndrawable(text); }
    void SetTextJustification(int extra, int breaks) override { inner_->SetTextJustification(extra, breaks); }
    void Line(int x1, int y1, int x2, int y2) override { inner_->Line(x1, y1, x2, y2); }
    void Rectangle(int l, int t, int r, int b) override { inner_->Rectangle(l, t, r, b); }
    void RoundRect(int l, int t, int r, int b, int w, int h) override { inner_->RoundRect(l, t, r, b, w, h); }
    void SetClipRect(int l, int t, int r, int b) override { inner_->SetClipRect(l, t, r, b); }
    void ClearClip() override { inner_->ClearClip(); }
    int StartPage() override { return inner_->StartPage(); }
    int EndPage() override { return inner_->EndPage(); }

    int StartDoc(std::string_view name) override {
        const size_t before = log_->size();
        const int result = inner_->StartDoc(name);
        if (result > 0) {
            // The PDF printer's output noted its file when it reserved it; a queue's job goes
            // to the queue.
            if (log_->size() == before) log_->push_back({std::string(name), "printer " + printerName_, false, ""});
            open_ = static_cast<int>(log_->size()) - 1;
        } else {
            // Nothing was made (a file reserved for it is gone again); the reason stays.
            if (log_->size() > before) log_->resize(before);
            log_->push_back({std::string(name), "", false, PrinterError(*inner_)});
        }
        return result;
    }
    int EndDoc() override {
        const int result = inner_->EndDoc();
        if (open_ >= 0 && open_ < static_cast<int>(log_->size())) {
            PrintedDocument& doc = (*log_)[open_];
            doc.finished = result > 0;
            if (!doc.finished) doc.error = PrinterError(*inner_);
        }
        open_ = -1;
        return result;
    }
    int AbortDoc() override {
        open_ = -1;
        return inner_->AbortDoc();
    }

private:
    std::unique_ptr<DeviceContext> inner_;
    std::string printerName_;
    std::shared_ptr<std::vector<PrintedDocument>> log_;
    int open_ = -1;
};

// The paper-turn prompt of a double-sided job without the progress window: the question goes
// to the user (or takes its default, OK, without one).
class TurnPrompt final : public ProgressListener {
public:
    void OnProgressCommand(Context& context, int command) override {
        if (command == kProgressTurnPaper) AskPaperTurn(context);
    }
};

std::string NameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::unique_ptr<DeviceContext> ReportingPrinterService::CreateDC(std::string_view driver,
                                                                 std::string_view deviceName,
                                                                 std::string_view port,
                                                                 const PrinterSettings& settings) {
    std::unique_ptr<DeviceContext> dc;
    auto log = log_;
    if (IsPdfPrinterName(deviceName)) {
        // The PDF printer made here as the printer service makes it, so that the file each
        // document goes to is known when it is reserved.
        PrinterDeviceSettings device;
        device.printerName = kPdfPrinterName;
        device.orientation = settings.dmOrientation;
        device.paperSize = settings.dmPaperSize;
        if (settings.dmPaperSize == kPaperUser || QPageSize::id(settings.dmPaperSize) == QPageSize::Custom) {
            device.paperWidth = settings.dmPaperWidth;
            device.paperLength = settings.dmPaperLength;
        }
        device.copies = 1;
        device.resolution = kDefaultPrinterDpi;
        // The file goes into the current folder.
        device.pdfOutputFor = [log](std::string_view documentName, std::string* error) {
            int fd = -1;
            std::string path = ReservePdfOutputFile("", documentName, &fd, error);
            if (!path.empty()) log->push_back({std::string(documentName), AbsolutePath(path), false, ""});
            return PdfOutput(fd, std::move(path));
        };
        dc = MakePrinterDevice(device);
    } else {
        dc = inner_.CreateDC(driver, deviceName, port, settings);
    }
    if (!dc) return dc;
    return std::make_unique<ReportingDevice>(std::move(dc), std::string(deviceName), log);
}

std::vector<PrintedDocument> ReportingPrinterService::Take() {
    std::vector<PrintedDocument> documents;
    documents.swap(*log_);
    return documents;
}

std::string NothingToPrintMessage(std::string_view path) {
    return "[" + NameOf(path) + "] には印刷する内容がありません。";
}

std::string OverflowMessage(int rightMM, int bottomMM) {
    std::string where;
    if (rightMM > 0) where += "右に " + std::to_string(rightMM) + " ミリ";
    if (bottomMM > 0) where += (where.empty() ? "" : "、") + std::string("下に ") + std::to_string(bottomMM) + " ミリ";
    return "レイアウトが用紙から" + where + "はみ出しています。はみ出した部分は印刷されません。";
}

Overflow LayoutOverflow(Context& c) {
    Overflow overflow;
    if (!c.device.PrinterDC) return overflow;
    DeviceModeScope printer(c.device, std::nullopt);
    const DerivedMargins derived =
        ComputeStyleMargins(*c.device.PrinterDC, c.style.work, c.device, UiOf(c));
    if (derived.right < 0) overflow.right = -derived.right;
    if (derived.bottom < 0) overflow.bottom = -derived.bottom;
    return overflow;
}

int PrintWithoutDialog(Session& session) {
    Context& c = session.context;
    Ui& ui = session.ui();
    const std::string path = c.shell.CurrentFile;
    if (!CanOpenDocument(path)) {
        ShowError(ui, Utf8ToCp932(CannotOpenDocumentMessage(path)));
        return 1;
    }
    // The count, and the range as the print dialog's OK would set it, so that an all-pages
    // double-sided job gets its blank back sheet.
    PrepareRangeWithoutDialog(c);
    if (c.shell.PageCount <= 0) {
        // No sheet for a file without text: an empty page would look like a fault.
        ui.Message(Utf8ToCp932(NothingToPrintMessage(ShownPath(c.shell, path))), kProductName,
                   MessageIcon::Information, Buttons::Ok, Answer::Ok);
        return 0;
    }
    if (!ConfirmPrintingBinary(c, path)) return 1;
    // Text that runs off the paper is lost from the printout: say so once, then print as laid
    // out.
    const Overflow overflow = LayoutOverflow(c);
    if (overflow.right > 0 || overflow.bottom > 0)
        ShowError(ui, Utf8ToCp932(OverflowMessage(overflow.right, overflow.bottom)));
    TurnPrompt prompt;
    return RunPrintJob(c, prompt);
}

int RunQuickPrint(Session& session, ReportingPrinterService& reporting, const CommandLine& line) {
    session.StartStyle();
    int status = 0;
    for (const FileListItem& item : SplitFileList(line.FileList, CanOpenDocument)) {
        if (!session.OpenListItem(item)) {
            status = 1;
            continue;
        }
        const bool standardInput = IsStandardInputName(item.path);
        reporting.Take();
        int result = PrintWithoutDialog(session);
        const std::vector<PrintedDocument> documents = reporting.Take();
        const char* name = standardInput ? "standard input" : item.path.c_str();
        for (const PrintedDocument& doc : documents) {
            if (!doc.finished) result = 1;
            // The printer's reason, when it gave one: a folder that may not be written, a full
            // disk, a queue that refused the job.
            const std::string why = doc.error.empty() ? "" : ": " + doc.error;
            if (doc.destination.empty())
                std::fprintf(stderr, "lumeko: %s: not printed%s\n", name, why.c_str());
            else
                std::fprintf(stderr, "lumeko: %s: %s %s%s\n", name,
                             doc.finished ? "printed to" : "could not be printed to",
                             doc.destination.c_str(), doc.finished ? "" : why.c_str());
        }
        if (result != 0) {
            if (documents.empty()) std::fprintf(stderr, "lumeko: %s: not printed\n", name);
            status = 1;
        }
    }
    // The exit as the window's: the application state (recent files) saved, the printer
    // given back.
    session.Exit();
    return status;
}

}  // namespace lumeko
