// The print command (700): the "Print" dialog, the "PrintStop" progress window with its stop
// button and paper-turn prompt, and the run of the print job behind them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>
#include <QElapsedTimer>

#include "job/composer.h"
#include "job/progress_listener.h"

namespace Ui {
class PrintDialog;
class PrintStopWindow;
}

namespace lumeko {

class DialogHost;
class PreviewView;
struct Context;

// Command 700. skipDialog: quick mode, the command line's /q and a file dropped on the
// minimised window with DropPrint; the job then runs with the print settings as they stand.
// Returns 0 when the job ran to its end, 1 when it was cancelled, stopped or could not start.
int RunPrintCommand(DialogHost& host, PreviewView* preview, bool skipDialog);

// Before a job: when the layout runs off the paper, says by how much and which way and asks
// whether to print as laid out (the default without anyone to answer), to fit the layout to
// the paper first (FitStyleToPaper; the pages are counted again) or to cancel. Returns
// whether to go on printing.
bool ResolveOverflow(DialogHost& host);
// The question's text (UTF-8).
std::string OverflowQuestion(int rightMM, int bottomMM);

// Where the PDF printer's file goes when printing from the window. The chooser gets the path
// to suggest (the folder remembered with the style, the document's name with ".pdf") and
// returns the path chosen, or nothing when the user cancels; none set: the save dialog.
using PdfFileChooser = std::function<std::optional<std::string>(const std::string& suggested)>;
void SetPdfFileChooser(PdfFileChooser chooser);
// The path the save dialog suggests: PdfFileDir, else the document's folder when it can be
// written, else the home folder; the document's file name with ".pdf" added.
std::string SuggestedPdfPath(const Context& context);

// The "Print" dialog over the context's print settings. Radio buttons and spins work on the
// settings themselves, as they are pressed; OK reads the fields.
class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(Context& context, QWidget* parent = nullptr);
    ~PrintDialog() override;
    // Help (9) asks the host to open its topic.
    void SetHelp(std::function<void(int topic)> help) { help_ = std::move(help); }

    // A spin's arrow: up adds one, down takes one away (what the scroll bar's up and down
    // arrows send).
    void Spin(int spinNumber, bool up);

private:
    void SetRangeKind(int kind);
    void Accept();
    void ShowNumber(int field, int32_t value);

    Context& context_;
    std::unique_ptr<::Ui::PrintDialog> ui_;
    std::function<void(int)> help_;
};

// The "PrintStop" window and the composer's progress listener in one: the caption names the
// side, the page text and the bar follow the rows, the stop button asks and stops, and the
// paper-turn prompt may end the job after the first side. Events are pumped while rows are
// laid out (the abort procedure), so that paints and the stop button work.
class PrintStopWindow : public QDialog {
    Q_OBJECT
public:
    PrintStopWindow(Context& context, QWidget* mainWindow);
    ~PrintStopWindow() override;

    // The bar rectangle taken from the client area when the window opened.
    QRect BarRect() const { return bar_; }
    // How far the bar is drawn (its right edge; bar left when empty).
    int BarFill() const { return barRight_; }
    QString PageText() const { return pageText_; }

    // What the composer sends (202, 203, 204).
    void Command(int command);
    // The stop button (710).
    void Stop();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    Context& context_;
    QWidget* mainWindow_;
    std::unique_ptr<::Ui::PrintStopWindow> ui_;
    QRect bar_;
    int barRight_ = 0;
    int lastShownPage_ = 0;
    QString pageText_;
};

// The job's listener: forwards the commands to the progress window while it exists, pumps
// events (at most every few milliseconds, and always on the first row), answers the
// paper-turn prompt through the context's Ui when there is no window.
class PrintJobProgress final : public ProgressListener {
public:
    PrintJobProgress(Context& context, PrintStopWindow* window) : context_(context), window_(window) {}
    void OnProgressCommand(Context& context, int command) override;
    void WindowGone() { window_ = nullptr; }

private:
    Context& context_;
    PrintStopWindow* window_;
    QElapsedTimer sincePump_;
};

// The paper-turn prompt: information beep, "用紙を反転させてください", OK and Cancel; Cancel
// clears SecondPassWanted.
void AskPaperTurn(Context& context);

}  // namespace lumeko
