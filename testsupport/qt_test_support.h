// Shared pieces of the Qt backend tests: the application object, CP932 text, ink in images.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include <QApplication>
#include <QImage>
#include <QRect>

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

inline QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace lumeko::test
