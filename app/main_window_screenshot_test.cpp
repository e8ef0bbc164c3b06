// The main window as a user sees it, under Xvfb: a Japanese sample shown, the menu bar's texts
// and the page indicator at its right, in Japanese and in English. The pictures are kept as
// test artefacts and checked by a few pixel probes. The test runs itself again under xvfb-run
// for the pictures, once per language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>

#include "app/help_viewer.h"
#include "app/main_window.h"
#include "app/preview_view.h"
#include "app/qt_translations.h"
#include "testsupport/test_dialog_host.h"
#include "platform/qt/printer_service.h"
#include "testsupport/qt_test_support.h"

namespace lumeko {
namespace {

int DarkPixels(const QImage& image, const QRect& rect) { return test::InkCount(image, rect, 110); }

int LightPixels(const QImage& image, const QRect& rect) {
    int light = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) > 240) ++light;
    return light;
}

// The artefact's name for this run's language: "main-window.png", "main-window-en.png".
std::string Shot(const std::string& name) {
    const bool english = qEnvironmentVariable("LUMEKO_SCREENSHOT_LANGUAGE") == QStringLiteral("en");
    return test::ArtefactPath(name + (english ? "-en" : "") + ".png");
}

void ShootUnderX() {
    if (qEnvironmentVariable("LUMEKO_SCREENSHOT_LANGUAGE") == QStringLiteral("en"))
        ASSERT_TRUE(InstallTranslations(*qApp, UiLanguage::English));
    test::TempDir home("lumeko-shot");
    test::ScriptedUi ui;
    QtPrinterService printers;
    Session session(home.Path(), ui, printers);
    session.LoadState();
    MainWindow w(session);
    w.OpenDocument(std::string(LUMEKO_SOURCE_DIR) + "/samples/sample-sjis.txt");
    w.Command(kCmdRefresh);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(800);
    QApplication::processEvents();
    const QImage shot = w.screen()->grabWindow(w.winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const std::string path = Shot("main-window");
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));
    // The sheet keeps the paper's proportions: the PDF printer's A4 at ScaleNumber / 2 pixels
    // per millimetre.
    const DeviceState& device = session.context.device;
    const int scale = session.context.app.ScaleNumber;
    EXPECT_EQ(device.PaperWidthMM, 210);
    EXPECT_EQ(device.PaperHeightMM, 297);
    EXPECT_EQ(w.Preview()->Geometry().pageWidth, 210 * scale / 2);
    EXPECT_EQ(w.Preview()->Geometry().pageHeight, 297 * scale / 2);
    const qreal ratio = shot.devicePixelRatio();
    auto scaled = [&](const QRect& r) {
        return QRect((r.topLeft() * ratio), r.size() * ratio);
    };
    // The menu titles are drawn at the left of the menu bar ...
    const QRect bar = w.menuBar()->geometry();
    const QRect menus(bar.left(), bar.top(), std::min(360, bar.width() / 2), bar.height());
    EXPECT_GT(DarkPixels(shot, scaled(menus)), 150) << path;
    // ... and the page indicator "Page 1/1" in its right corner, with nothing else there.
    QWidget* indicator = w.menuBar()->cornerWidget(Qt::TopRightCorner);
    ASSERT_NE(indicator, nullptr);
    const QRect corner(indicator->mapTo(&w, QPoint(0, 0)), indicator->size());
    EXPECT_GT(corner.left(), bar.width() / 2);
    EXPECT_GT(DarkPixels(shot, scaled(corner)), 30) << path;
    // All five menus are on the bar (none folded away behind the extension button), left of it.
    const QList<QAction*> menuActions = w.menuBar()->actions();
    ASSERT_EQ(menuActions.size(), 5);
    const QRect help = w.menuBar()->actionGeometry(menuActions.last());
    EXPECT_FALSE(help.isEmpty());
    EXPECT_LE(help.right(), corner.left());
    EXPECT_GT(DarkPixels(shot, scaled(help.translated(bar.topLeft()))), 30) << path;
    // The page of the preview: paper with text on it.
    const QRect client(w.centralWidget()->mapTo(&w, QPoint(0, 0)), w.centralWidget()->size());
    EXPECT_GT(LightPixels(shot, scaled(client)), 10000) << path;
    EXPECT_GT(DarkPixels(shot, scaled(client)), 200) << path;
    // The file menu open, with the recent file, kept for a look.
    QMenu* fileMenu = w.menuBar()->actions()[0]->menu();
    fileMenu->popup(w.mapToGlobal(QPoint(0, bar.bottom())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    QTest::qWait(300);
    const QImage menuShot = fileMenu->screen()->grabWindow(fileMenu->winId()).toImage();
    ASSERT_TRUE(menuShot.save(QString::fromStdString(Shot("file-menu"))));
    EXPECT_GT(DarkPixels(menuShot, menuShot.rect()), 500);
    fileMenu->hide();
    // A long document's indicator, whole, with every menu still on the bar, kept for a look.
    session.context.shell.PageCount = 21202;
    session.context.shell.CurrentPage = 21202;
    w.UpdatePageIndicator();
    QTest::qWait(300);
    QApplication::processEvents();
    const QImage longShot = w.screen()->grabWindow(w.winId()).toImage();
    ASSERT_TRUE(longShot.save(QString::fromStdString(Shot("main-window-long-indicator"))));
    EXPECT_GE(indicator->width(), indicator->sizeHint().width());
    EXPECT_LE(w.menuBar()->actionGeometry(menuActions.last()).right(), indicator->geometry().left());
    // The help at the layout dialog's topic, kept for a look.
    w.ShowHelp(997);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.Help()));
    QTest::qWait(300);
    const QImage helpShot = w.Help()->screen()->grabWindow(w.Help()->winId()).toImage();
    ASSERT_TRUE(helpShot.save(QString::fromStdString(Shot("help-viewer"))));
    EXPECT_GT(DarkPixels(helpShot, helpShot.rect()), 2000);
    w.Command(kCmdExit);
}

TEST(MainWindowScreenshotTest, JapaneseSampleUnderXvfb) {
    if (qEnvironmentVariableIsSet("LUMEKO_SCREENSHOT_CHILD")) {
        ShootUnderX();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb (scripts/setup.sh --test installs xvfb)";
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMEKO_SCREENSHOT_CHILD", "1");
        env.insert("LUMEKO_SCREENSHOT_LANGUAGE", language);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("DISPLAY");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(xvfbRun, {"-a", "-s", "-screen 0 1280x1024x24", QCoreApplication::applicationFilePath(),
                              "--gtest_filter=MainWindowScreenshotTest.*"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
    EXPECT_TRUE(std::filesystem::exists(test::ArtefactPath("main-window.png")));
    EXPECT_TRUE(std::filesystem::exists(test::ArtefactPath("main-window-en.png")));
}

}  // namespace
}  // namespace lumeko
