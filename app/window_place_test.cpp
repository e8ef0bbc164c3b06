// The main window comes back where the user left it, start after start, under a real window
// manager that frames it (Xvfb with openbox). The test runs itself again under xvfb-run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/preview_view.h"
#include "testsupport/test_dialog_host.h"
#include "testsupport/fake_printers.h"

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
