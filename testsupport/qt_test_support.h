// Shared pieces of the Qt backend tests: the application object, CP932 text, ink in images.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include <QApplication>
#include <QImage>
#include <QRect>

#include "platform/codec.h"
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

inline bool Ink(const QImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
    return qGray(image.pixel(x, y)) < 128;
}

// The bounding box of the dark pixels inside `area` (empty when there are none).
inline QRect InkBox(const QImage& image, QRect area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (Ink(image, x, y)) box |= QRect(x, y, 1, 1);
    return box;
}

inline QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace lumeko::test
