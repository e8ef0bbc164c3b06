// Printing without a dialog, and the windowless quick mode.
#include "app/headless.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <QPageSize>

#include "app/print_job_ui.h"
#include "job/composer.h"
#include "job/passes.h"
#include "job/print_range.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/qt/qt_device.h"
#include "platform/saturate.h"
#include "platform/spooled_input.h"

namespace lumeko {

namespace {

// Passes every call on, and notes where each document went and whether it was finished.
class ReportingDevice final : public ForwardingDevice {
public:
    ReportingDevice(std::unique_ptr<DeviceContext> inner, std::string printerName,
                    std::shared_ptr<std::vector<PrintedDocument>> log)
        : ForwardingDevice(*inner), inner_(std::move(inner)), printerName_(std::move(printerName)),
          log_(std::move(log)) {}

    void TextOut(int x, int y, TextView text) override {
        NoteDrawn(x, y, text);
        inner_->TextOut(x, y, text);
    }

    int StartDoc(std::string_view name) override {
        const size_t before = log_->size();
        const int result = inner_->StartDoc(name);
        if (result > 0) {
            // The PDF printer's output noted its file when it reserved it; a queue's job goes
            // to the queue.
            if (log_->size() == before) log_->push_back({std::string(name), FillIn(UiText("lumeko::Headless", "printer %1"), {printerName_}), false, ""});
            open_ = static_cast<int>(log_->size()) - 1;
            textCalls_ = textOnSheet_ = 0;
        } else {
            // Nothing was made (a file reserved for it is gone again); the reason stays.
            if (log_->size() > before) log_->resize(before);
            log_->push_back({std::string(name), "", false, PrinterError(*inner_)});
        }
        return result;
    }
    int EndDoc() override {
        PrintedDocument* doc = open_ >= 0 && open_ < static_cast<int>(log_->size()) ? &(*log_)[open_] : nullptr;
        open_ = -1;
        if (textCalls_ > 0 && textOnSheet_ == 0) {
            // Sheets without a character of the text that was laid out on them are no
            // printout: the document is dropped and reported as not printed.
            inner_->AbortDoc();
            if (doc) doc->error = UiText("lumeko::Headless", "no text lies on the paper");
            return -1;
        }
        const int result = inner_->EndDoc();
        if (doc) {
            doc->finished = result > 0;
            // The PDF printer names its file when it is complete.
            const std::string written = PrinterOutputPath(*inner_);
            if (result > 0 && !written.empty()) doc->destination = AbsolutePath(written);
            if (result <= 0) doc->error = PrinterError(*inner_);
        }
        return result;
    }
    int AbortDoc() override {
        open_ = -1;
        return inner_->AbortDoc();
    }

private:
    // Whether a text call puts a visible character on the sheet (device units from the sheet's
    // or printable area's corner).
    void NoteDrawn(int x, int y, TextView text) {
        const bool blank = std::all_of(text.begin(), text.end(), [](TextChar c) {
            const char32_t v = CharValue(c);
            return v == U' ' || v == U'\t';
        });
        if (open_ < 0 || blank) return;
        ++textCalls_;
        if (textOnSheet_ > 0) return;
        const int64_t width = int64_t(inner_->HorzSizeMM()) * inner_->DpiX() * 10 / 254;
        const int64_t height = int64_t(inner_->VertSizeMM()) * inner_->DpiY() * 10 / 254;
        if (x >= width || y >= height) return;
        if (x < 0 || y < 0) {
            const Extent extent = inner_->TextExtent(text);
            if (int64_t(x) + extent.cx <= 0 || int64_t(y) + extent.cy <= 0) return;
        }
        ++textOnSheet_;
    }

    std::unique_ptr<DeviceContext> inner_;  // the device the calls pass on to, owned here
    std::string printerName_;
    std::shared_ptr<std::vector<PrintedDocument>> log_;
    int open_ = -1;
    int64_t textCalls_ = 0;
    int64_t textOnSheet_ = 0;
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
        // The file goes where the window's save dialog chose, else into the folder set (the current
        // one by default); written under a temporary name, it is named when complete.
        const std::string chosen = pdfFile_;
        const std::string folder = pdfFolder_;
        device.pdfOutputFor = [log, chosen, folder](std::string_view documentName, std::string* error) {
            PdfReservation r = chosen.empty() ? ReservePdfOutputFile(folder, documentName, error)
                                              : ReservePdfFileAt(chosen, error);
            if (r.fd >= 0)
                log->push_back({std::string(documentName), AbsolutePath((std::filesystem::path(r.folder) / r.name).string()), false, ""});
            return PdfOutput(std::move(r));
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

std::string PrintFailedMessage(std::string_view document, std::string_view reason) {
    return FillIn(UiText("lumeko::Headless", "[%1] を印刷できませんでした。\n%2"), {NameOf(document), reason});
}

std::string NothingToPrintMessage(std::string_view path) {
    return FillIn(UiText("lumeko::Headless", "[%1] には印刷する内容がありません。"), {NameOf(path)});
}

std::string OverflowMessage(int rightMM, int bottomMM) {
    std::string where;
    if (rightMM > 0) where += FillIn(UiText("lumeko::Headless", "右に %1 ミリ"), {std::to_string(rightMM)});
    if (bottomMM > 0) {
        if (!where.empty()) where += UiText("lumeko::Headless", "、");
        where += FillIn(UiText("lumeko::Headless", "下に %1 ミリ"), {std::to_string(bottomMM)});
    }
    return FillIn(UiText("lumeko::Headless", "レイアウトが用紙から%1はみ出しています。はみ出した部分は印刷されません。"),
                  {where});
}

Overflow LayoutOverflow(Context& c) {
    Overflow overflow;
    if (!c.device.PrinterDC) return overflow;
    const DerivedMargins derived =
        ComputeStyleMargins(*c.device.PrinterDC, c.style.work, c.device, UiOf(c));
    // A margin saturated at the bottom of the int range has no positive counterpart: the
    // text runs off by at least as much as an int can say.
    if (derived.right < 0) overflow.right = ClampToInt(-int64_t{derived.right});
    if (derived.bottom < 0) overflow.bottom = ClampToInt(-int64_t{derived.bottom});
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
    const DocumentCount count = PrepareRangeWithoutDialog(c);
    if (count.sheets <= 0) {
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
    return RunPrintJob(c, prompt, &count);
}

int RunQuickPrint(Session& session, ReportingPrinterService& reporting, const CommandLine& line) {
    session.StartStyle();
    int status = 0;
    for (const FileListItem& item : SplitFileList(line.FileList, CanOpenDocument)) {
        // The job counts the document itself.
        if (!session.OpenListItem(item, false)) {
            status = 1;
            continue;
        }
        const bool standardInput = IsStandardInputName(item.path);
        reporting.Take();
        int result = PrintWithoutDialog(session);
        const std::vector<PrintedDocument> documents = reporting.Take();
        const std::string name = standardInput ? UiText("lumeko::Headless", "standard input") : item.path;
        for (const PrintedDocument& doc : documents) {
            if (!doc.finished) result = 1;
            // The printer's reason, when it gave one: a folder that may not be written, a full
            // disk, a queue that refused the job.
            const std::string why = doc.error.empty() ? "" : ": " + doc.error;
            std::string line;
            if (doc.destination.empty())
                line = FillIn(UiText("lumeko::Headless", "%1: not printed%2"), {name, why});
            else if (doc.finished)
                line = FillIn(UiText("lumeko::Headless", "%1: printed to %2"), {name, doc.destination});
            else
                line = FillIn(UiText("lumeko::Headless", "%1: could not be printed to %2%3"), {name, doc.destination, why});
            std::fprintf(stderr, "lumeko: %s\n", line.c_str());
        }
        if (result != 0) {
            if (documents.empty())
                std::fprintf(stderr, "lumeko: %s\n", FillIn(UiText("lumeko::Headless", "%1: not printed%2"), {name, ""}).c_str());
            status = 1;
        }
    }
    // The exit as the window's: the application state (recent files) saved, the printer
    // given back.
    session.Exit();
    return status;
}

}  // namespace lumeko
