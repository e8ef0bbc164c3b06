// The printer setup (the desktop's print dialog choosing printer, paper, orientation and
// source) and the print-position dialog "Injihosei".
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDialog>

#include "job/context.h"
#include "settings/printer_setup.h"

namespace Ui {
class Injihosei;
}

namespace lumeko {

class DialogHost;

// Shows the printer setup to the user and gives back what was chosen (none when cancelled).
// The program uses ChoosePrinterInDialog; tests put a chooser of their own in its place.
using PrinterChooser =
    std::function<std::optional<PrinterSetupResult>(QWidget* parent, const Context& context)>;

// Qt's print dialog opened on the current printer and paper (the settings record, or the
// style's printer when there is no record yet): printer, paper size, orientation and, where
// the print system offers it, the paper source.
std::optional<PrinterSetupResult> ChoosePrinterInDialog(QWidget* parent, const Context& context);

// The printer setup command: the chooser's result goes to PrinterSetup, then the title shows
// the change mark. Returns 1 when the printer or paper was applied, 0 when cancelled.
int RunPrinterSetupDialog(DialogHost& host, const PrinterChooser& choose);

// "Injihosei" ("印字位置補正"): the two corrections in millimetres and the paper size. OK
// reads both fields as signed numbers (anything else is 0); Cancel changes nothing.
class InjihoseiDialog : public QDialog {
    Q_OBJECT

public:
    InjihoseiDialog(DialogHost& host, QWidget* parent);
    ~InjihoseiDialog() override;

private:
    DialogHost& host_;
    std::unique_ptr<::Ui::Injihosei> ui_;
};

}  // namespace lumeko
