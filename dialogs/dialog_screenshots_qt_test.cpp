// Pictures of the layout, filter and option dialogs as a user sees them, with the checks of
// dialog_shots.h (nothing cut off, the Japanese texts drawn in the dialog font, every mnemonic
// leading to a control). The same tests run once more under Xvfb at scale 1 and 2, and in
// English.
#include <functional>

#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

#include "testsupport/dialog_shots.h"
#include "dialogs/dialogs.h"

namespace lumeko::test {
namespace {

// The buttons of these dialogs all carry words.
void Shoot(const char* name, int (*run)(DialogHost&), TestDialogHost& host,
           const std::function<void(QDialog*)>& arrange = {}) {
    shots::Shoot(name, run, host, arrange, shots::ButtonInk::MostOfTheAdvance);
}

TEST(DialogScreenshots, Layout) {
    TestDialogHost host;
    SetFixedText(host.context().style.work.StyleName, Utf8ToCp932("報告書"));
    host.context().style.work.Dangumi = 1;
    Shoot("Layout", RunLayoutDialog, host);
}

TEST(DialogScreenshots, LayoutWithTheTextOffThePaper) {
    TestDialogHost host;
    host.context().style.work.Width = 200;
    host.context().style.work.Length = 90;
    host.context().style.work.Justification = 1;
    Shoot("Layout-negative", RunLayoutDialog, host, [](QDialog* d) {
        EXPECT_LT(Control<QLabel>(d, 411)->text().toInt(), 0);
        EXPECT_LT(Control<QLabel>(d, 412)->text().toInt(), 0);
    });
}

TEST(DialogScreenshots, Filter) {
    TestDialogHost host;
    StyleValues& work = host.context().style.work;
    work.KeisenRenzoku = 1;
    work.Kinsoku = 1;
    work.LineNumber = 1;
    SetFixedText(work.FormFeedString, Utf8ToCp932("=== 改頁 ==="));
    Shoot("Filter", RunFilterDialog, host);
}

TEST(DialogScreenshots, Startup) {
    TestDialogHost host;
    host.context().options.ClipStart = 1;
    Shoot("Startup", RunStartupDialog, host);
}

TEST(DialogScreenshots, Options) {
    TestDialogHost host;
    Shoot("Options", RunOptionsDialog, host);
}

TEST(DialogScreenshots, AboutBox) {
    TestDialogHost host;
    Shoot("AboutBox", RunAboutDialog, host, [](QDialog* d) {
        // The picture is the stored one; the name and version are drawn text.
        auto* picture = d->findChild<QLabel*>("picture");
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->pixmap().isNull());
    });
}

// The same pictures on an X server (Xvfb): this program once more for each scale and font.
TEST(DialogScreenshotsUnderXvfb, AtScaleOneAndTwoAndInTheWindowFont) {
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) GTEST_SKIP() << "xvfb-run is not installed";
    struct Run {
        const char* scale;
        const char* font;  // nullptr: the tests' font
        const char* suffix;
        const char* tests;
        const char* language = nullptr;  // nullptr: Japanese, as written
    };
    // Every dialog's pictures in the tests' font at scale 1 and 2; the ones of this file once
    // more in the program's main window font.
    const char* kAll = "--gtest_filter=DialogScreenshots.*";
    const char* kThese =
        "--gtest_filter=DialogScreenshots.Layout*:DialogScreenshots.Filter:DialogScreenshots.Startup:"
        "DialogScreenshots.Options:DialogScreenshots.AboutBox";
    const Run runs[] = {{"1", nullptr, "-xvfb-1x", kAll}, {"2", nullptr, "-xvfb-2x", kAll},
                        {"1", "IPAGothic", "-xvfb-1x-ipagothic", kThese}, {"1", nullptr, "-xvfb-1x-en", kThese, "en"}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.suffix);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_SCALE_FACTOR", run.scale);
        env.insert("LUMEKO_SHOT_SUFFIX", run.suffix);
        if (run.font) env.insert("LUMEKO_SHOT_FONT", run.font);
        env.remove("LUMEKO_LANGUAGE");
        if (run.language) env.insert("LUMEKO_LANGUAGE", run.language);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(xvfbRun, {"-a", "-s", "-screen 0 1920x1200x24", QCoreApplication::applicationFilePath(),
                              QString::fromLatin1(run.tests)});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
    }
}

}  // namespace
}  // namespace lumeko::test
