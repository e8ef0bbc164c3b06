// Pictures of the layout, filter and option dialogs as a user sees them, kept under
// ${LUMEKO_BINARY_DIR}/artefacts/, with two checks on each: no text is cut off (every label,
// button, list and group title is given at least the size it asks for), and the Japanese
// texts are really drawn in the dialog font (ink where each label stands, as wide as the text
// set in that font, every character present in the font). The same tests run once more under
// Xvfb at scale 1 and 2.
#include <cstdlib>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include "dialogs/dialogs.h"
#include "dialogs/modal_script.h"
#include "dialogs/test_dialog_host.h"

namespace lumeko::test {
namespace {

// Dark enough to be text rather than a frame or a shadow of the style.
bool IsInk(QRgb pixel) { return qGray(pixel) < 110; }

QRect InkBounds(const QImage& image, const QRect& area) {
    QRect box;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (IsInk(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

// The text as it is drawn: the mnemonic sign removed.
QString Drawn(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The ink width of the text set in `font` by itself, in device pixels at `ratio`.
int SetWidth(const QString& text, const QFont& font, qreal ratio) {
    const QFontMetrics metrics(font);
    QImage image(QSize(metrics.horizontalAdvance(text) + 20, metrics.height() + 10) * ratio,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, 5 + metrics.ascent()), text);
    painter.end();
    return InkBounds(image, image.rect()).width();
}

bool NonAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x7E) return true;
    return false;
}

// Whether every widget of these kinds is at least as large as it asks to be.
void ExpectNothingClipped(QDialog* dialog) {
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(dialog)) continue;
        const bool text = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                          qobject_cast<QComboBox*>(w);
        const bool group = qobject_cast<QGroupBox*>(w) != nullptr;
        if (!text && !group) continue;
        if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QAbstractButton*>(w)->text().size())
            continue;  // the arrows of a number field
        const QSize hint = w->sizeHint();
        EXPECT_LE(hint.width(), w->width()) << dialog->objectName().toStdString() << ": "
                                            << w->objectName().toStdString() << " is too narrow";
        if (!group)
            EXPECT_LE(hint.height(), w->height()) << dialog->objectName().toStdString() << ": "
                                                  << w->objectName().toStdString() << " is too low";
    }
}

// Ink where every label and button stands; for labels, as wide as their text set alone.
void ExpectTextsDrawn(QDialog* dialog, const QImage& shot, qreal ratio) {
    int japanese = 0;
    auto area = [&](QWidget* w) {
        const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
        return QRect((r.topLeft() * ratio), r.size() * ratio);
    };
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // A disabled label is drawn in grey, not in ink.
        if (!label->isVisibleTo(dialog) || !label->isEnabled() || label->text().isEmpty()) continue;
        const QString text = Drawn(label->text());
        const std::string name = label->objectName().toStdString();
        const QRect ink = InkBounds(shot, area(label));
        ASSERT_FALSE(ink.isEmpty()) << name << ": no text drawn";
        const int expected = SetWidth(text, label->font(), ratio);
        EXPECT_NEAR(ink.width(), expected, 2 * ratio + 1) << name << ": " << text.toStdString();
        if (NonAscii(text)) {
            ++japanese;
            const QFontMetrics metrics(label->font());
            for (QChar c : text)
                EXPECT_TRUE(metrics.inFont(c)) << name << ": U+" << std::hex << static_cast<int>(c.unicode());
        }
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(dialog) || !button->isEnabled() || button->text().isEmpty()) continue;
        const QRect ink = InkBounds(shot, area(button));
        const int advance = QFontMetrics(button->font()).horizontalAdvance(Drawn(button->text()));
        EXPECT_GE(ink.width(), advance * ratio * 0.8) << button->objectName().toStdString();
        if (NonAscii(button->text())) ++japanese;
    }
    // Every dialog but the about box has Japanese texts.
    if (dialog->objectName() != "AboutBox") EXPECT_GT(japanese, 0);
}

std::string Suffix() {
    const char* suffix = std::getenv("LUMEKO_SHOT_SUFFIX");
    return suffix ? suffix : "-" + QGuiApplication::platformName().toStdString();
}

// Opens the dialog, lets `arrange` put it into the state to show, takes its picture and
// checks it, then closes it.
void Shoot(const char* name, int (*run)(DialogHost&), TestDialogHost& host,
           const std::function<void(QDialog*)>& arrange = {}) {
    // The program's own window font may differ from the tests' (a run under Xvfb names it).
    if (const char* family = std::getenv("LUMEKO_SHOT_FONT"))
        QApplication::setFont(QFont(QString::fromUtf8(family), 10));
    OnNextDialog([&](QDialog* d) {
        if (arrange) arrange(d);
        QApplication::processEvents();
        EXPECT_EQ(QFontInfo(d->font()).family().left(3), "IPA");
        ExpectNothingClipped(d);
        const QPixmap pixmap = d->grab();
        const QImage shot = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        const std::string path = ArtefactPath(std::string(name) + Suffix() + ".png");
        EXPECT_TRUE(shot.save(QString::fromStdString(path))) << path;
        ExpectTextsDrawn(d, shot, pixmap.devicePixelRatio());
        d->reject();
    });
    run(host);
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
    };
    // Every dialog's pictures in the tests' font at scale 1 and 2; the ones of this file once
    // more in the program's main window font.
    const char* kAll = "--gtest_filter=DialogScreenshots.*";
    const char* kThese =
        "--gtest_filter=DialogScreenshots.Layout*:DialogScreenshots.Filter:DialogScreenshots.Startup:"
        "DialogScreenshots.Options:DialogScreenshots.AboutBox";
    const Run runs[] = {{"1", nullptr, "-xvfb-1x", kAll}, {"2", nullptr, "-xvfb-2x", kAll},
                        {"1", "IPAGothic", "-xvfb-1x-ipagothic", kThese}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.suffix);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_SCALE_FACTOR", run.scale);
        env.insert("LUMEKO_SHOT_SUFFIX", run.suffix);
        if (run.font) env.insert("LUMEKO_SHOT_FONT", run.font);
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
