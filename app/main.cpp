// The program a user starts: the single-instance hand-over, the settings, the command line,
// then either the windowless quick mode (lumeko /q FILE...) or the main window.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QApplication>
#include <QFont>

#include "app/command_line.h"
#include "app/commands.h"
#include "app/headless.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/qt_ui.h"
#include "app/single_instance.h"
#include "platform/config_dir.h"
#include "platform/qt/printer_service.h"
#include "platform/qt/qt_fonts.h"

namespace {

// Qt's notes about the environment (a missing runtime folder) are no message of ours: in
// batch use the standard error stream is the program's report.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: "))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// A message of the program on the standard error stream, after its name.
void Tell(const QString& message) { std::fprintf(stderr, "lumeko: %s\n", qPrintable(message)); }

bool HaveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace lumeko;
    std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine line = ParseArguments(args);
    if (line.Help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (line.Version) {
        std::printf("lumeko %s\n", LUMEKO_VERSION);
        return 0;
    }
    // Usage errors are told before anything else happens (no running instance is asked to
    // close).
    auto usageError = [](const std::string& message) {
        std::fprintf(stderr, "lumeko: %s\n", message.c_str());
        std::fputs(UsageText().c_str(), stderr);
        return kUsageExitStatus;
    };
    if (!line.Unknown.empty()) return usageError(UnknownOptionText(line.Unknown.front()));

    // Without a display the quick mode still prints; the window itself needs one.
    const bool quickRequested = line.QuickMode == 1 && !line.FileList.empty();
    const bool noDisplay = !std::getenv("QT_QPA_PLATFORM") && !HaveDisplay();
    if (noDisplay) {
        const std::string error = WithoutDisplayError(line);
        if (!error.empty()) return usageError(error);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    qInstallMessageHandler(FilterQtMessages);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Lumeko");
    QApplication::setApplicationVersion(LUMEKO_VERSION);
    // The desktop entry's name without ".desktop": the desktop finds its icon and name by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(LUMEKO_APP_ID));
    // The desktop's font, with the installed Japanese face for the Japanese texts it lacks;
    // batch printing shows nothing, so it goes without.
    if (!quickRequested) QApplication::setFont(UiFont(QApplication::font()));
    // The UI's language: the locale's until the settings say whether the user forced one.
    InstallTranslations(app, ChooseUiLanguage(kLanguageFollowLocale));

    const std::string configDir = ConfigDir();
    if (configDir.empty()) {
        Tell(QCoreApplication::translate("lumeko::Main", "no configuration folder (set LUMEKO_HOME or HOME)"));
        return 1;
    }

    EnsureConfigDir(configDir);
    // One instance per user and configuration folder: its lock before any setting is read.
    InstanceChannel channel(InstanceSocketPath(configDir));
    const HandOver handOver = channel.Claim(args.empty() ? Ask::Raise : Ask::Close);
    if (handOver == HandOver::Raised) return 0;
    if (handOver == HandOver::Stayed) {
        // The running instance kept its window (its user cancelled the save question): this
        // start opens nothing.
        if (quickRequested) {
            Tell(QCoreApplication::translate("lumeko::Main", "another Lumeko stayed open; nothing was printed"));
            return 1;
        }
        return 0;
    }

    QtUi ui;
    // Batch printing never waits for a click, not even for a message about the settings.
    ui.SetBatch(quickRequested);
    QtPrinterService qtPrinters;
    ReportingPrinterService printers(qtPrinters);
    Session session(configDir, ui, printers);
    session.LoadState();
    ProgramOptions& options = session.context.options;
    if (const UiLanguage language = ChooseUiLanguage(options.Language); language != CurrentUiLanguage())
        InstallTranslations(app, language);
    session.StyleFromCommandLine = ApplyCommandLine(line, session.context.app, options);

    if (options.QuickMode && !line.FileList.empty()) {
        // The window would never be shown: print without it, and without waiting for anyone.
        ui.SetBatch(true);
        return RunQuickPrint(session, printers, line);
    }
    ui.SetBatch(false);
    if (noDisplay) {
        Tell(QCoreApplication::translate("lumeko::Main", "no display; to print without one: lumeko /q FILE..."));
        return 1;
    }

    MainWindow window(session);
    ui.SetOwner(&window);
    if (!window.StartUp(line)) return 0;
    channel.Listen([&window] {
                       window.Command(kCmdExit);
                       return window.Closed();
                   },
                   [&window] {
                       window.showNormal();
                       window.raise();
                       window.activateWindow();
                   });
    QObject::connect(&window, &MainWindow::ClosedForGood, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    app.setQuitOnLastWindowClosed(false);
    return app.exec();
}
