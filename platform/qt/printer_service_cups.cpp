// A print job's way to a CUPS queue through libcups: the options it carries, the queue's name
// for its sheet, and the document sent as one job.
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "platform/qt/cups_library.h"
#include "platform/qt/printer_service.h"

namespace lumeko {

namespace {

// unique_ptr calls its deleter only for a pointer that is not null. Such a pointer can only have
// come from an opened libcups, so these deleters use Cups() without testing it.
struct DestFree {
    void operator()(cups_dest_t* dest) const { Cups()->cupsFreeDests(1, dest); }
};
struct InfoFree {
    void operator()(cups_dinfo_t* info) const { Cups()->cupsFreeDestInfo(info); }
};
struct HttpClose {
    void operator()(http_t* http) const { Cups()->httpClose(http); }
};
// The options of a job; made only once libcups is open.
struct OptionsFree {
    // count and options describe one array and must change together. The destructor frees that
    // array, so an object of this type must not be copied.
    const CupsLibrary& cups;
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsFree() { cups.cupsFreeOptions(count, options); }
    void Add(const std::string& name, const std::string& value) {
        // cupsAddOption may move the array, hence the address of options, and returns the new
        // count. A name already there gets the new value, so the last Add of a name wins.
        count = cups.cupsAddOption(name.c_str(), value.c_str(), count, &options);
    }
};

// Reports the most recent libcups error, so it has to be called before another libcups call can
// replace the text. A null or empty text gives the fixed wording.
std::string LastCupsError() {
    const char* text = Cups()->cupsLastErrorString();
    return text && *text ? text : "no answer from the print system";
}

}  // namespace

PrinterOptions CupsJobOptions(const PrinterSettings& settings, std::string_view media, bool landscape) {
    // The record's options go in first and the job's own values are set over them, so the order
    // matters. A record with orientation-requested=4 on a portrait sheet ends up with 3.
    PrinterOptions options = ParsePrinterOptions(settings.dmPrivate);
    // With no media name, a media entry in the record stays as it is.
    if (!media.empty()) SetPrinterOption(options, "media", media);
    SetPrinterOption(options, "orientation-requested", landscape ? "4" : "3");
    // This also overwrites a value that does not ask for both sides: sides=bogus becomes
    // sides=one-sided, in the same place in the list.
    if (!PrinterPrintsBothSides(settings)) SetPrinterOption(options, kSidesOption, kOneSided);
    if (settings.dmCopies > 1) {
        SetPrinterOption(options, "copies", std::to_string(settings.dmCopies));
        SetPrinterOption(options, "collate", "false");
    } else {
        // An empty value takes the option out. A record holding copies=9 for a job of one copy
        // therefore sends neither copies nor collate.
        SetPrinterOption(options, "copies", "");
        SetPrinterOption(options, "collate", "");
    }
    return options;
}

std::string CupsMediaName(const std::string& queue, double widthMM, double heightMM) {
    // Sizes are asked for in hundredths of a millimetre with the short side first, so 297 by 210
    // mm becomes 21000 by 29700 and is found as A4. Rounding keeps a product just under a whole
    // number from losing a unit.
    const int width = static_cast<int>(std::lround(std::min(widthMM, heightMM) * 100));
    const int length = static_cast<int>(std::lround(std::max(widthMM, heightMM) * 100));
    const CupsLibrary* cups = Cups();
    // The empty name tells CupsJobOptions to set no media of its own.
    if (width <= 0 || length <= 0 || !cups) return "";
    std::unique_ptr<cups_dest_t, DestFree> dest(cups->cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr));
    if (dest) {
        std::unique_ptr<cups_dinfo_t, InfoFree> info(cups->cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
        cups_size_t size {};
        if (info && cups->cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, dest.get(), info.get(), width, length,
                                                 CUPS_MEDIA_FLAGS_DEFAULT, &size))
            return size.media;
    }
    // Reached when the queue is not found, gives no information or knows no such sheet. The result
    // may still be empty if the size has no standard name.
    const pwg_media_t* standard = cups->pwgMediaForSize(width, length);
    return standard && standard->pwg ? standard->pwg : "";
}

CupsSubmit CupsSubmitFor(const std::string& queue, const PrinterSettings& settings) {
    // The queue name and the record are captured by copy, so the function can outlive the caller's
    // variables. The sheet is read from the printer when a document is handed over, not when the
    // device is made.
    return [queue, settings](int fd, const QPrinter& printer, std::string* error) {
        const QPageLayout layout = printer.pageLayout();
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        // The page size is the upright sheet even in landscape; the turn travels separately. A4
        // landscape gives iso_a4_210x297mm with orientation-requested=4.
        const PrinterOptions options = CupsJobOptions(settings, CupsMediaName(queue, mm.width(), mm.height()),
                                                      layout.orientation() == QPageLayout::Landscape);
        return SubmitCupsJob(queue, fd, printer.docName().toStdString(), options, error);
    };
}

bool SubmitCupsJob(const std::string& queue, int fd, const std::string& title,
                   const PrinterOptions& options, std::string* error) {
    // Serves the returns made before a job exists, and the last one after cancelling. error may be
    // null, and the reason is then dropped.
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const CupsLibrary* library = Cups();
    if (!library) return fail(kNoCupsLibraryMessage);
    const CupsLibrary& cups = *library;
    // A connection of the job's own, so that a document that cannot be sent whole is dropped
    // by closing it, never finished as a part.
    std::unique_ptr<http_t, HttpClose> http(cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                                              cups.cupsEncryption(), 1, 30000, nullptr));
    if (!http) return fail("cannot reach the print system: " + LastCupsError());
    std::unique_ptr<cups_dest_t, DestFree> dest(cups.cupsGetNamedDest(http.get(), queue.c_str(), nullptr));
    if (!dest) return fail("the print queue " + queue + " is not there: " + LastCupsError());
    std::unique_ptr<cups_dinfo_t, InfoFree> info(cups.cupsCopyDestInfo(http.get(), dest.get()));
    if (!info) return fail("the print queue " + queue + " does not answer: " + LastCupsError());

    // The user's own defaults for the queue (lpoptions), then what this job chose.
    OptionsFree jobOptions{cups};
    // The order decides which value holds: a queue default of sides=two-sided-long-edge gives way
    // to the job's sides=one-sided, while defaults the job does not name stay in force.
    for (int i = 0; i < dest->num_options; ++i)
        jobOptions.Add(dest->options[i].name, dest->options[i].value);
    for (const PrinterOption& option : options) jobOptions.Add(option.name, option.value);

    int jobId = 0;
    // Status values up to IPP_STATUS_OK_EVENTS_COMPLETE are successes and higher ones are errors.
    // The job number must be positive as well, since sending and cancelling both go by it.
    if (cups.cupsCreateDestJob(http.get(), dest.get(), info.get(), &jobId, title.c_str(), jobOptions.count,
                          jobOptions.options) > IPP_STATUS_OK_EVENTS_COMPLETE ||
        jobId <= 0)
        return fail("the print queue refused the job: " + LastCupsError());

    // From here on the queue holds a job. A failure must set why and clear sent instead of
    // returning, so that control reaches the cancelling step below.
    std::string why;
    // HTTP_STATUS_CONTINUE is the go-ahead to send data. The options went with the job, so none
    // are given here; the final 1 marks this as the job's last document.
    bool sent = cups.cupsStartDestDocument(http.get(), dest.get(), info.get(), jobId, title.c_str(),
                                      CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
    if (!sent) why = "the print queue did not take the document: " + LastCupsError();
    std::unique_ptr<char[]> buffer(new char[65536]);
    while (sent) {
        // Reading starts at the descriptor's present position, and the descriptor is not closed
        // here. A file of 150000 bytes arrives as 65536, 65536 and 18928 bytes, and then 0 for the
        // end.
        const ssize_t n = ::read(fd, buffer.get(), 65536);
        // A read interrupted by a signal took no data, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot read the print job: ") + std::strerror(errno);
            sent = false;
        } else if (n == 0) {
            break;
        } else if (cups.cupsWriteRequestData(http.get(), buffer.get(), static_cast<size_t>(n)) != HTTP_STATUS_CONTINUE) {
            why = "the print queue stopped taking the document: " + LastCupsError();
            sent = false;
        }
    }
    // Finishing is tried only after the whole file was written, and the queue may still refuse the
    // document at this point.
    if (sent && cups.cupsFinishDestDocument(http.get(), dest.get(), info.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        why = "the print queue refused the document: " + LastCupsError();
        sent = false;
    }
    if (!sent) {
        // The part sent goes with the connection; the job itself is cancelled over a new one.
        http.reset();
        // The default connection is used because http is now closed, while dest is still valid.
        // The result is not looked at: why was filled before this call, so the caller hears the
        // first cause.
        cups.cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), jobId);
        return fail(why);
    }
    return true;
}

}  // namespace lumeko
