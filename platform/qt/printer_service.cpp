// The desktop printer service: CUPS queues through Qt Print Support and the built-in PDF
// printer, with the copy limit of a queue asked from CUPS itself.
#include "platform/qt/printer_service.h"


#include <algorithm>
#include <memory>

#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>

#include "platform/qt/cups_library.h"
#include "platform/qt/qt_device.h"

namespace lumeko {

namespace {

// The CUPS queue of that name, or a null info. Queue names compare without case in CUPS;
// the built-in PDF printer hides a queue of the same name.
QPrinterInfo FindQueue(std::string_view name) {
    // An empty name and the PDF printer's name give the same null info as a queue that is not
    // installed. A caller that must tell these apart asks IsPdfPrinterName first, as DevicesEntry,
    // CreateDC and DeviceCopies do.
    if (name.empty() || IsPdfPrinterName(name)) return QPrinterInfo();
    const QStringList names = QPrinterInfo::availablePrinterNames();
    for (const QString& queue : names) {
        // The info is built from the queue's own spelling, so callers take printerName() from the
        // result and don't pass on the name they were given.
        if (SameNameIgnoringCase(queue.toStdString(), name)) return QPrinterInfo::printerInfo(queue);
    }
    return QPrinterInfo();
}

// The largest copy count CUPS accepts for one job on a queue ("copies-supported"), 0 when it
// does not say.
int CupsMaxCopies(const std::string& queue) {
    // Every way of failing below ends in 0, the same answer as a queue that states no limit, so a
    // missing libcups never stops a caller.
    const CupsLibrary* library = Cups();
    if (!library) return 0;
    const CupsLibrary& cups = *library;
    struct DestFree {
        void operator()(cups_dest_t* dest) const { Cups()->cupsFreeDests(1, dest); }
    };
    struct InfoFree {
        void operator()(cups_dinfo_t* info) const { Cups()->cupsFreeDestInfo(info); }
    };
    // dest is declared before info, so info is freed first. The attribute found below belongs to
    // info and must be read while info lives; it is not freed by itself.
    std::unique_ptr<cups_dest_t, DestFree> dest(cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr));
    if (!dest) return 0;
    std::unique_ptr<cups_dinfo_t, InfoFree> info(cups.cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) return 0;
    ipp_attribute_t* attr = cups.cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info.get(), CUPS_COPIES);
    if (!attr) return 0;
    int result = 0;
    // A queue may state its limit as a range or as one number. For a range of 1 to 9999,
    // ippGetRange returns the lower end, which is dropped here, and stores the upper end, 9999, in
    // result. A value of another kind leaves result at 0.
    switch (cups.ippGetValueTag(attr)) {
    case IPP_TAG_RANGE:
        cups.ippGetRange(attr, 0, &result);
        break;
    case IPP_TAG_INTEGER:
        result = cups.ippGetInteger(attr, 0);
        break;
    default:
        break;
    }
    return result > 0 ? result : 0;
}

// A queue's resolution: 600 dots per inch when it offers that (or says nothing), else the
// finest it offers.
int QueueResolution(const QPrinterInfo& info) {
    const QList<int> resolutions = info.supportedResolutions();
    // Offers of 300, 600 and 1200 give 600, while offers of 300 and 1200 give 1200.
    if (resolutions.isEmpty() || resolutions.contains(kDefaultPrinterDpi)) return kDefaultPrinterDpi;
    int best = 0;
    for (int r : resolutions) best = std::max(best, r);
    // best is still 0 when the list held no positive number; the default then stands in, so the
    // result is a usable resolution.
    return best > 0 ? best : kDefaultPrinterDpi;
}

// Where Qt's print dialog keeps the options its printer properties set on a QPrinter (pages
// per sheet, job options, the queue's own options): a list of names and values in turn.
constexpr auto kCupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Turning over either edge is enough. A queue that lists only one-sided or automatic printing
// counts as having no duplex.
bool QueueDuplex(const QPrinterInfo& queue) {
    const QList<QPrinter::DuplexMode> modes = queue.supportedDuplexModes();
    return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide);
}

// What the dialog's printer properties always set, at the value that changes nothing: such an
// entry is no choice of the user's.
bool UnchosenDialogOption(const QString& name, const QString& value, const QStringList& all) {
    if (name == QLatin1String("number-up")) return value == QLatin1String("1");
    if (name == QLatin1String("number-up-layout")) {
        // The layout has no effect with one page per sheet, so it is also dropped when the list
        // sets number-up to 1. The index must be even, because names stand at even places and
        // values at odd ones: in number-up, 1, number-up-layout, btlr the name is found at 0 and
        // its value at 1, so btlr is no choice. With number-up at 4 it is kept.
        const qsizetype up = all.indexOf(QLatin1String("number-up"));
        return value == QLatin1String("lrtb") || (up >= 0 && up % 2 == 0 && up + 1 < all.size() &&
                                                   all[up + 1] == QLatin1String("1"));
    }
    if (name == QLatin1String("job-billing")) return value.isEmpty();
    if (name == QLatin1String("job-priority")) return value == QLatin1String("50");
    if (name == QLatin1String("job-sheets")) return value == QLatin1String("none,none");
    if (name == QLatin1String("job-hold-until")) return value == QLatin1String("no-hold");
    // The page choices are the print command's own: never the printer's.
    return name == QLatin1String("page-ranges") || name == QLatin1String("page-set");
}

// An entry is the device name, the driver and the port, separated by commas; for a CUPS queue the
// port is the queue's name again. DefaultPrinterSettings gets the device name back by cutting the
// entry at the comma.
std::string EntryFor(const std::string& name) {
    if (IsPdfPrinterName(name)) return std::string(kPdfPrinterName) + "," + kPdfDevicesEntry;
    return name + "," + kCupsDriverName + "," + name;
}

}  // namespace


// Zero, negative numbers, 12, 13 and those above 15 all become Auto. So does 7, the number
// PaperSourceFromQt writes for Auto, by way of the subtraction: 7 - 1 is 6, Qt's Auto.
int PaperSourceToQt(int16_t windowsSource) {
    // Windows numbers 1 to 11 run in the same order as Qt's sources from OnlyOne (Upper).
    if (windowsSource >= 1 && windowsSource <= 11) return windowsSource - 1;
    if (windowsSource == 14) return QPrinter::Cassette;
    if (windowsSource == 15) return QPrinter::FormSource;
    return QPrinter::Auto;
}

int16_t PaperSourceFromQt(int qtSource) {
    // OnlyOne is 0 and gives 1; LargeCapacity is 10 and gives 11. Cassette follows at 11 in Qt but
    // is 14 in the record, so the shift by one must stop before it.
    if (qtSource >= QPrinter::OnlyOne && qtSource <= QPrinter::LargeCapacity)
        return static_cast<int16_t>(qtSource + 1);
    if (qtSource == QPrinter::Cassette) return 14;
    if (qtSource == QPrinter::FormSource) return 15;
    return 7;  // automatic
}

namespace {

// Fills in only what the record decides by itself. The printer's name and resolution depend on the
// queue found, so PrepareSetupPrinter and CreateDC add those.
PrinterDeviceSettings DeviceSettingsFor(const PrinterSettings& settings) {
    PrinterDeviceSettings device;
    device.orientation = settings.dmOrientation;
    device.paperSize = settings.dmPaperSize;
    // Width and length, in tenths of a millimetre, count only for a user-defined size or a paper
    // number Qt does not know. For a known number they are ignored, so measures left in the record
    // from an earlier choice cannot alter the sheet.
    if (settings.dmPaperSize == kPaperUser || QPageSize::id(settings.dmPaperSize) == QPageSize::Custom) {
        device.paperWidth = settings.dmPaperWidth;
        device.paperLength = settings.dmPaperLength;
    }
    device.copies = settings.dmCopies > 0 ? settings.dmCopies : 1;
    return device;
}

}  // namespace

void PrepareSetupPrinter(QPrinter& printer, const PrinterSettings& settings) {
    PrinterDeviceSettings device = DeviceSettingsFor(settings);
    std::string name(CutAtComma(settings.dmDeviceName));
    QPrinterInfo queue = FindQueue(name);
    const PrinterOptions options = ParsePrinterOptions(settings.dmPrivate);
    // This covers a queue that has since been removed as well as the PDF printer itself: the
    // dialog then opens on PDF output. Source, duplex and colour are set only for a real queue.
    if (queue.isNull()) {
        device.printerName = kPdfPrinterName;
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        device.printerName = queue.printerName().toStdString();
        printer.setPrinterName(queue.printerName());
        device.resolution = QueueResolution(queue);
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(PaperSourceToQt(settings.dmDefaultSource)));
        // The dialog shows the duplex the job will ask for: the record's, else none.
        QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
        // A duplex choice in the record is ignored when the queue cannot print both sides, and a
        // value that is neither of the two long or short edge ones leaves DuplexNone.
        if (const PrinterOption* sides = FindPrinterOption(options, kSidesOption); sides && QueueDuplex(queue)) {
            if (sides->value == kTwoSidedLongEdge) duplex = QPrinter::DuplexLongSide;
            if (sides->value == kTwoSidedShortEdge) duplex = QPrinter::DuplexShortSide;
        }
        printer.setDuplex(duplex);
        // Only the exact value monochrome selects greyscale; no entry, or another value, shows
        // colour.
        const PrinterOption* colour = FindPrinterOption(options, "print-color-mode");
        printer.setColorMode(colour && colour->value == "monochrome" ? QPrinter::GrayScale : QPrinter::Color);
    }
    ConfigurePrinter(printer, device);
}

QStringList DialogCupsOptions(const QPrinter& printer) {
    QPrintEngine* engine = const_cast<QPrinter&>(printer).printEngine();
    // A property that was never set comes back as an invalid variant, which converts to an empty
    // list, so callers need no separate test for it.
    return engine ? engine->property(kCupsOptionsProperty).toStringList() : QStringList();
}

PrinterSettings PrinterSettingsFrom(const QPrinter& printer) {
    PrinterDeviceSettings device = ReadPrinterSettings(printer);
    PrinterSettings s;
    s.dmDeviceName = IsPdfPrinterName(device.printerName) ? std::string(kPdfPrinterName) : device.printerName;
    s.dmOrientation = static_cast<int16_t>(device.orientation);
    s.dmPaperSize = static_cast<int16_t>(device.paperSize);
    // The record's fields are 16 bits wide. Without the clamp a length of 40000 would turn into
    // -25536; with it, 32767 is stored.
    s.dmPaperWidth = static_cast<int16_t>(std::clamp(device.paperWidth, 0, 32767));
    s.dmPaperLength = static_cast<int16_t>(std::clamp(device.paperLength, 0, 32767));
    s.dmCopies = static_cast<int16_t>(std::clamp(device.copies, 1, 32767));
    s.dmDefaultSource = s.dmDeviceName == kPdfPrinterName ? 1 : PaperSourceFromQt(printer.paperSource());
    QPrinterInfo queue = FindQueue(s.dmDeviceName);
    if (queue.isNull()) return s;  // the PDF printer has no options of its own

    PrinterOptions options;
    if (QueueDuplex(queue)) {
        // Automatic duplex is recorded as the long edge. One-sided writes no entry at all, which
        // CupsJobOptions later turns into one-sided.
        if (printer.duplex() == QPrinter::DuplexLongSide || printer.duplex() == QPrinter::DuplexAuto)
            SetPrinterOption(options, kSidesOption, kTwoSidedLongEdge);
        else if (printer.duplex() == QPrinter::DuplexShortSide)
            SetPrinterOption(options, kSidesOption, kTwoSidedShortEdge);
    }
    const QStringList chosen = DialogCupsOptions(printer);
    // ColorModel counts only at an even place, where it is a name. Without it a colour setting is
    // not recorded, which leaves the queue's own default in force.
    const qsizetype colourModel = chosen.indexOf(QLatin1String("ColorModel"));
    if (printer.colorMode() == QPrinter::GrayScale)
        SetPrinterOption(options, "print-color-mode", "monochrome");
    else if (colourModel >= 0 && colourModel % 2 == 0)
        SetPrinterOption(options, "print-color-mode", "color");
    // Names and values are taken in pairs, and a last name without a value is skipped. These
    // entries come after duplex and colour, so one of the same name replaces what was set above.
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) {
        if (UnchosenDialogOption(chosen[i], chosen[i + 1], chosen)) continue;
        SetPrinterOption(options, chosen[i].toStdString(), chosen[i + 1].toStdString());
    }
    s.dmPrivate = FormatPrinterOptions(options);
    return s;
}

QtPrinterService::QtPrinterService() { RemoveJobSpoolLeftovers(JobSpoolFolders()); }

std::string QtPrinterService::SystemDefaultEntry() const {
    // The answer is kept for the life of the service, so a system default changed meanwhile is not
    // noticed. system_ is mutable because this const method fills it.
    if (!system_) {
        std::string name = QPrinterInfo::defaultPrinterName().toStdString();
        // FindQueue also gives null for a default queue that bears the PDF printer's name, so that
        // case ends at the built-in printer too.
        if (name.empty() || FindQueue(name).isNull()) name = kPdfPrinterName;
        system_ = EntryFor(name);
    }
    return *system_;
}

std::vector<std::string> QtPrinterService::PrinterNames() const {
    std::vector<std::string> names;
    const QStringList queues = QPrinterInfo::availablePrinterNames();
    for (const QString& queue : queues) {
        std::string name = queue.toStdString();
        // A queue named like the PDF printer could not be reached through FindQueue, so it is left
        // out. The built-in printer is added last, and the list is never empty.
        if (!IsPdfPrinterName(name)) names.push_back(name);
    }
    names.push_back(kPdfPrinterName);
    return names;
}

std::optional<std::string> QtPrinterService::DevicesEntry(std::string_view deviceName) const {
    if (IsPdfPrinterName(deviceName)) return std::string(kPdfDevicesEntry);
    QPrinterInfo info = FindQueue(deviceName);
    if (info.isNull()) return std::nullopt;
    // Only driver and port are returned, without the device name in front. The port has the
    // queue's own spelling, whatever case the caller used.
    return std::string(kCupsDriverName) + "," + info.printerName().toStdString();
}

std::optional<PrinterSettings> QtPrinterService::PrinterDefaults(std::string_view deviceName) const {
    PrinterSettings s;
    // Apart from the name, the PDF printer keeps the values a new record starts with.
    if (IsPdfPrinterName(deviceName)) {
        s.dmDeviceName = kPdfPrinterName;
        return s;
    }
    QPrinterInfo info = FindQueue(deviceName);
    if (info.isNull()) return std::nullopt;
    s.dmDeviceName = info.printerName().toStdString();
    QPageSize page = info.defaultPageSize();
    if (page.isValid()) {
        int windowsId = page.windowsId();
        // A4 has the Windows number 9 and is stored as just that. A size without a usable number
        // is stored by its measures: 101.6 mm becomes 1016 tenths, the added 0.5 rounding to the
        // nearest. An invalid default page leaves the record's starting paper.
        if (windowsId > 0 && windowsId < kPaperUser) {
            s.dmPaperSize = static_cast<int16_t>(windowsId);
        } else {
            QSizeF mm = page.size(QPageSize::Millimeter);
            s.dmPaperSize = kPaperUser;
            s.dmPaperWidth = static_cast<int16_t>(mm.width() * 10 + 0.5);
            s.dmPaperLength = static_cast<int16_t>(mm.height() * 10 + 0.5);
        }
    }
    return s;
}

std::optional<PrinterSettings> QtPrinterService::DefaultPrinterSettings() {
    // Gives nothing when the program chose an entry whose printer is not installed; there is no
    // falling back to the system's default here.
    return PrinterDefaults(CutAtComma(DefaultPrinterEntry()));
}

std::unique_ptr<DeviceContext> QtPrinterService::CreateDC(std::string_view, std::string_view deviceName,
                                                          std::string_view,
                                                          const PrinterSettings& settings) {
    // The deviceName argument alone decides the printer: the driver and port are ignored, and so
    // is the name in the settings record.
    PrinterDeviceSettings device = DeviceSettingsFor(settings);
    QPrinterInfo queue;
    if (IsPdfPrinterName(deviceName)) {
        device.printerName = kPdfPrinterName;
        device.copies = 1;  // the PDF printer makes no copies itself
        device.resolution = kDefaultPrinterDpi;
        // The folder is copied into the function below, so a later SetPdfOutputFolder affects only
        // devices made after it, and the device does not depend on this service staying alive.
        std::string folder = pdfFolder_;
        // The file is written under a temporary name and named when complete.
        device.pdfOutputFor = [folder](std::string_view documentName, std::string* error) {
            return PdfOutput(ReservePdfOutputFile(folder, documentName, error));
        };
    } else {
        queue = FindQueue(deviceName);
        if (queue.isNull()) return nullptr;
        device.printerName = queue.printerName().toStdString();
        device.resolution = QueueResolution(queue);
        device.submitJob = CupsSubmitFor(device.printerName, settings);
    }
    std::unique_ptr<DeviceContext> dc = MakePrinterDevice(device);
    // The paper source is set on the finished device's QPrinter, since DeviceSettingsFor does not
    // carry it over. For the PDF printer queue is still null and the step is skipped.
    if (dc && !queue.isNull()) {
        if (QPrinter* printer = PrinterOf(*dc))
            printer->setPaperSource(static_cast<QPrinter::PaperSource>(PaperSourceToQt(settings.dmDefaultSource)));
    }
    return dc;
}

bool QtPrinterService::PrinterDuplex(std::string_view deviceName) const {
    QPrinterInfo queue = FindQueue(deviceName);
    // The PDF printer gives false, because FindQueue returns null for its name.
    return !queue.isNull() && QueueDuplex(queue);
}

// The result has three meanings: -1 for a printer that is not installed, 0 for the PDF printer or
// a queue that states no limit, and otherwise the largest count allowed.
int QtPrinterService::DeviceCopies(std::string_view deviceName, std::string_view) {
    if (IsPdfPrinterName(deviceName)) return 0;
    QPrinterInfo queue = FindQueue(deviceName);
    if (queue.isNull()) return -1;
    return CupsMaxCopies(queue.printerName().toStdString());
}

}  // namespace lumeko
