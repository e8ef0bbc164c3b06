// Shared pieces of the Qt backend tests: the application object, CP932 text, ink in images.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include "platform/codec.h"
#include "platform/codec_chars.h"
#include "platform/logfont.h"

namespace lumeko::test {

// Fonts and printers need an application; the tests run without a display.
inline void EnsureApp() {
    static int argc = 1;
    static char name[] = "lumeko_qt_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static QApplication app(argc, argv);
    }
}

inline std::string Sjis(std::string_view utf8) { return Utf8ToCp932(utf8); }
// CP932 text as the characters a row holds, for the devices' text calls.
inline TextString T(std::string_view cp932) { return Cp932ToChars(cp932); }

// A LogFont for a face given in UTF-8 (stored as CP932, as styles keep it).
inline LogFont Font(std::string_view faceUtf8, int height, uint8_t charSet = kShiftJisCharSet) {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = charSet;
    std::string face = Sjis(faceUtf8);
    face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    return lf;
}

// Whether a pixel is dark: grey below `threshold` (pixels outside the image are not).
inline bool Ink(const QImage& image, int x, int y, int threshold = 128) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
    return qGray(image.pixel(x, y)) < threshold;
}

// The bounding box of the dark pixels inside `area` (empty when there are none).
inline QRect InkBox(const QImage& image, QRect area, int threshold = 128) {
    QRect box;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Ink(image, x, y, threshold)) box |= QRect(x, y, 1, 1);
    return box;
}

// How many dark pixels lie inside `area`.
inline int InkCount(const QImage& image, QRect area, int threshold = 128) {
    int count = 0;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Ink(image, x, y, threshold)) ++count;
    return count;
}

// A private fontconfig configuration for the length of a scope, as a user would have with only
// these font folders installed: the system's rules (aliases, languages) over the given folders
// only, with a cache of its own. The previous configuration comes back at the end.
class PrivateFonts {
public:
    explicit PrivateFonts(std::initializer_list<const char*> folders) {
        std::string conf = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
        for (const char* folder : folders) {
            conf += std::string("<dir>") + folder + "</dir>\n";
            if (missing_.empty() && !QDir(QString::fromUtf8(folder)).exists()) missing_ = folder;
        }
        // Its own cache for what it writes; the system's caches are read, so that the folders
        // are not scanned again.
        conf += "<cachedir>" + dir_.path().toStdString() + "/cache</cachedir>\n";
        conf += "<cachedir>/var/cache/fontconfig</cachedir>\n";
        conf += "<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n</fontconfig>\n";
        path_ = dir_.path().toStdString() + "/fonts.conf";
        QFile file(QString::fromStdString(path_));
        if (file.open(QIODevice::WriteOnly)) file.write(conf.data(), static_cast<qint64>(conf.size()));
        file.close();
        previous_ = FcConfigReference(nullptr);
        FcConfig* config = FcConfigCreate();
        ok_ = FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path_.c_str()), FcTrue) &&
              FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
        FcConfigDestroy(config);  // the current configuration holds it
    }
    ~PrivateFonts() {
        FcConfigSetCurrent(previous_);
        FcConfigDestroy(previous_);
    }
    PrivateFonts(const PrivateFonts&) = delete;
    PrivateFonts& operator=(const PrivateFonts&) = delete;
    bool Ok() const { return ok_ && missing_.empty(); }
    // The first folder that is not there ("" when all are): those fonts are not installed.
    const std::string& Missing() const { return missing_; }
    // The configuration file, for a program run with FONTCONFIG_FILE.
    const std::string& File() const { return path_; }

private:
    QTemporaryDir dir_;
    std::string path_;
    FcConfig* previous_ = nullptr;
    bool ok_ = false;
    std::string missing_;
};

inline QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A command-line tool run to its end (two minutes at most): its exit code (-1 when it did not
// start, crashed or took too long) and what it wrote.
struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

inline ToolRun RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace lumeko::test
