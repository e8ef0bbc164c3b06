// The main window comes back where the user left it, start after start, under a real window
// manager that frames it (Xvfb with openbox). The test runs itself again under xvfb-run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QMenuBar>
#include <QTest>

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/preview_view.h"
#include "testsupport/test_dialog_host.h"
#include "testsupport/fake_printers.h"
#include "testsupport/qt_test_support.h"

namespace lumeko {
namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// One start: the window placed from the stored state, shown and framed, then closed as the
// user closes it. Returns the client area it was shown at.
QRect StartAndClose(const std::string& home, bool autoResize) {
    test::ScriptedUi ui;
    FakePrinterService printers;
    Session session(home, ui, printers);
    session.LoadState();
    session.context.options.AutoResize = autoResize;
    MainWindow w(session);
    w.OpenDocument(std::string(LUMEKO_SOURCE_DIR) + "/samples/sample-sjis.txt");
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) return {};
    // Time for the window manager to frame it and for the preview's own sizing.
    QTest::qWait(700);
    const QRect shown = w.geometry();
    w.Command(kCmdExit);
    return shown;
}

void PlaceUnderX() {
    QProcess wm;
    wm.start(QStandardPaths::findExecutable("openbox"), {});
    ASSERT_TRUE(wm.waitForStarted(10000));
    QTest::qWait(700);
    for (bool autoResize : {false, true}) {
        SCOPED_TRACE(autoResize ? "AutoResize" : "sizable window");
        test::TempDir home("lumeko-place");
        const QRect first = StartAndClose(home.Path(), autoResize);
        ASSERT_FALSE(first.isNull());
        const QRect second = StartAndClose(home.Path(), autoResize);
        const QRect third = StartAndClose(home.Path(), autoResize);
        EXPECT_EQ(Text(second), Text(first));
        EXPECT_EQ(Text(third), Text(first));
    }
    {
        // Placed low on the screen, the window zoomed in grows past the screen's bottom edge;
        // however the window manager keeps it on the screen, it keeps fitting the sheet.
        SCOPED_TRACE("zoomed in near the bottom of the screen");
        test::TempDir home("lumeko-place");
        // A configuration that has its style already (a new one opens at the zoom that fits
        // the screen, not at the one set here).
        home.Write("LUMEKO.INI", "[STYLE0]\nWidth=80\n");
        test::ScriptedUi ui;
        FakePrinterService printers;
        Session session(home.Path(), ui, printers);
        session.LoadState();
        session.context.options.AutoResize = 1;
        session.context.app.ScaleNumber = 2;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        session.context.app.MainX = screen.left() + 449;
        session.context.app.MainY = screen.top() + 469;
        session.context.app.MainW = 381;
        session.context.app.MainH = 462;
        MainWindow w(session);
        w.OpenDocument(std::string(LUMEKO_SOURCE_DIR) + "/samples/sample-sjis.txt");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(500);
        for (int i = 0; i < 3; ++i) {
            w.Command(kCmdZoomIn);
            QTest::qWait(700);
        }
        QTest::qWait(400);
        const PreviewView* preview = w.Preview();
        EXPECT_EQ(preview->ClientSize(), preview->PreferredClientSize());
        EXPECT_TRUE(screen.contains(w.frameGeometry())) << Text(w.frameGeometry()) << " on " << Text(screen);
        w.Command(kCmdExit);
    }
    {
        // At zoom 8 the sheet is taller than the screen: the window stops at the screen's free
        // area (and is stored so), the sheet scrolls, and every toolbar button stays reachable.
        SCOPED_TRACE("zoom 8, every toolbar group on");
        test::TempDir home("lumeko-place");
        // A configuration that has its style already (a new one opens at the zoom that fits
        // the screen, not at the one set here).
        home.Write("LUMEKO.INI", "[STYLE0]\nWidth=80\n");
        test::ScriptedUi ui;
        FakePrinterService printers;
        Session session(home.Path(), ui, printers);
        session.LoadState();
        session.context.options.AutoResize = 1;
        session.context.app.ScaleNumber = 8;
        ToolBarFlags& t = session.context.options.ToolBar;
        for (int32_t ToolBarFlags::*flag :
             {&ToolBarFlags::ClipBoard, &ToolBarFlags::ClipBoardAdd, &ToolBarFlags::Font, &ToolBarFlags::Header,
              &ToolBarFlags::Filter, &ToolBarFlags::Setup, &ToolBarFlags::Edit, &ToolBarFlags::Help})
            t.*flag = 1;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        MainWindow w(session);
        w.OpenDocument(std::string(LUMEKO_SOURCE_DIR) + "/samples/sample-sjis.txt");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(900);
        const PreviewView* preview = w.Preview();
        EXPECT_GT(preview->PreferredClientSize().height(), screen.height());
        EXPECT_TRUE(screen.contains(w.frameGeometry())) << Text(w.frameGeometry()) << " on " << Text(screen);
        EXPECT_LT(preview->ClientSize().height(), preview->PreferredClientSize().height());
        const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
        EXPECT_TRUE(shot.save(QString::fromStdString(test::ArtefactPath("main-window-zoom8.png"))));
        w.Command(kCmdExit);
        AppState stored;
        ProgramOptions options;
        test::ScriptedUi quiet;
        SettingsStore store(home.Path(), quiet);
        LoadAppState(store, stored, options);
        EXPECT_LE(stored.MainH, screen.height());
    }
    {
        // The window's icon reaches the window manager, from the build tree with nothing
        // installed; the screen with the framed window is kept for a look.
        SCOPED_TRACE("icon");
        test::TempDir home("lumeko-place");
        test::ScriptedUi ui;
        FakePrinterService printers;
        Session session(home.Path(), ui, printers);
        session.LoadState();
        MainWindow w(session);
        w.OpenDocument(std::string(LUMEKO_SOURCE_DIR) + "/samples/sample-sjis.txt");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(700);
        const QImage screenShot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        EXPECT_TRUE(screenShot.copy(w.frameGeometry().adjusted(-4, -4, 4, 4))
                        .save(QString::fromStdString(test::ArtefactPath("main-window-framed.png"))));
        const QString xprop = QStandardPaths::findExecutable("xprop");
        if (!xprop.isEmpty()) {
            QProcess query;
            query.start(xprop, {"-id", QString::number(w.winId()), "_NET_WM_ICON"});
            ASSERT_TRUE(query.waitForFinished(10000));
            const QString answer = QString::fromUtf8(query.readAll());
            EXPECT_TRUE(answer.contains("Icon (16 x 16)")) << answer.left(200).toStdString();
        }
        w.Command(kCmdExit);
    }
    for (const char* switches : {"/m", "/mp"}) {
        for (int lines : {100, 1500}) {
            // /m starts minimised, for a document of a few sheets or of many (a wider page
            // indicator), and with DropPrint printing it meanwhile.
            SCOPED_TRACE(std::string(switches) + ", " + std::to_string(lines) + " lines");
            test::TempDir home("lumeko-place");
            test::TempDir docs("lumeko-docs");
            std::string text;
            for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
            const std::string path = docs.Write("doc.txt", text);
            test::ScriptedUi ui;
            FakePrinterService printers;
            Session session(home.Path(), ui, printers);
            session.LoadState();
            MainWindow w(session);
            int printed = 0;
            w.SetPrinter([&](bool) {
                ++printed;
                return 0;
            });
            const CommandLine line = ParseArguments({switches, path});
            session.StyleFromCommandLine = ApplyCommandLine(line, session.context.app, session.context.options);
            ASSERT_TRUE(w.StartUp(line));
            QTest::qWait(2500);
            EXPECT_TRUE(w.isMinimized()) << session.context.shell.PageCount << " sheets";
            EXPECT_EQ(printed, std::string(switches) == "/mp" ? 1 : 0);
            // Restored by the user, it shows and stays so.
            w.showNormal();
            QTest::qWait(700);
            EXPECT_FALSE(w.isMinimized());
            EXPECT_GE(w.width(), w.menuBar()->sizeHint().width());
            w.Command(kCmdExit);
        }
    }
    wm.terminate();
    wm.waitForFinished(5000);
}

TEST(WindowPlaceTest, WindowReturnsWhereItWasUnderAWindowManager) {
    if (qEnvironmentVariableIsSet("LUMEKO_PLACE_CHILD")) {
        PlaceUnderX();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb (scripts/setup.sh --test installs xvfb)";
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "no openbox (scripts/setup.sh --test installs it)";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMEKO_PLACE_CHILD", "1");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("DISPLAY");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath(),
                          "--gtest_filter=WindowPlaceTest.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
}  // namespace lumeko
