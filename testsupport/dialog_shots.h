// Pictures of the dialogs as a user sees them, kept under ${LUMEKO_BINARY_DIR}/artefacts/, and
// the checks made on each: no text is cut off (every label, button, list and group title gets
// at least the size it asks for), the Japanese texts are really drawn in the dialog font (ink
// where each label stands, as wide as the text set in that font, every character in the font),
// and every label with a mnemonic leads to a control.
#pragma once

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

#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"
#include "testsupport/qt_test_support.h"

namespace lumeko::test::shots {

// Dark enough to be text rather than a frame or a shadow of the style.
constexpr int kTextInk = 110;

// The text as it is drawn: the mnemonic sign removed.
inline QString Drawn(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The ink width of the text set in `font` by itself, in device pixels at `ratio`.
inline int SetWidth(const QString& text, const QFont& font, qreal ratio) {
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
    return InkBox(image, image.rect(), kTextInk).width();
}

inline bool NonAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x7E) return true;
    return false;
}

// Whether every widget of these kinds is at least as large as it asks to be.
inline void ExpectNothingClipped(QDialog* dialog) {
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
        if (!group) {
            EXPECT_LE(hint.height(), w->height()) << dialog->objectName().toStdString() << ": "
                                                  << w->objectName().toStdString() << " is too low";
        }
    }
}

// How much ink a button's text must leave: as much as the text set alone, or for dialogs whose
// buttons all carry words, also most of the text's advance.
enum class ButtonInk { SetAlone, MostOfTheAdvance };

// Ink where every label and button stands; for labels, as wide as their text set alone.
inline void ExpectTextsDrawn(QDialog* dialog, const QImage& shot, qreal ratio,
                             ButtonInk buttonInk = ButtonInk::SetAlone) {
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
        const QRect ink = InkBox(shot, area(label), kTextInk);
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
        const QRect ink = InkBox(shot, area(button), kTextInk);
        // At least as wide as the text's own ink when set alone (a bar or a wide letter
        // inks much less than its advance).
        const int expected = SetWidth(Drawn(button->text()), button->font(), ratio);
        EXPECT_GE(ink.width(), expected - 2 * ratio - 1) << button->objectName().toStdString();
        if (buttonInk == ButtonInk::MostOfTheAdvance) {
            const int advance = QFontMetrics(button->font()).horizontalAdvance(Drawn(button->text()));
            EXPECT_GE(ink.width(), advance * ratio * 0.8) << button->objectName().toStdString();
        }
        if (NonAscii(button->text())) ++japanese;
    }
    // Every dialog but the about box has Japanese texts, unless it speaks English.
    const char* language = std::getenv("LUMEKO_LANGUAGE");
    if (dialog->objectName() != "AboutBox" && !(language && std::string(language) == "en")) {
        EXPECT_GT(japanese, 0);
    }
}

// A label whose text has a mnemonic must name the control it leads to.
inline void ExpectMnemonicsLead(QDialog* dialog) {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        const QString text = label->text();
        if (Drawn(text) == text) continue;
        EXPECT_NE(label->buddy(), nullptr) << dialog->objectName().toStdString() << ": "
                                           << text.toStdString() << " leads nowhere";
    }
}

inline std::string Suffix() {
    const char* suffix = std::getenv("LUMEKO_SHOT_SUFFIX");
    return suffix ? suffix : "-" + QGuiApplication::platformName().toStdString();
}

// Opens the dialog, lets `arrange` put it into the state to show, takes its picture and
// checks it, then closes it.
inline void Shoot(const char* name, const std::function<int(DialogHost&)>& run, TestDialogHost& host,
           const std::function<void(QDialog*)>& arrange = {}, ButtonInk buttonInk = ButtonInk::SetAlone) {
    // The program's own window font may differ from the tests' (a run under Xvfb names it).
    if (const char* family = std::getenv("LUMEKO_SHOT_FONT"))
        QApplication::setFont(QFont(QString::fromUtf8(family), 10));
    OnNextDialog([&](QDialog* d) {
        if (arrange) arrange(d);
        QApplication::processEvents();
        EXPECT_EQ(QFontInfo(d->font()).family().left(3), "IPA");
        ExpectNothingClipped(d);
        ExpectMnemonicsLead(d);
        const QPixmap pixmap = d->grab();
        const QImage shot = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        const std::string path = ArtefactPath(std::string(name) + Suffix() + ".png");
        EXPECT_TRUE(shot.save(QString::fromStdString(path))) << path;
        ExpectTextsDrawn(d, shot, pixmap.devicePixelRatio(), buttonInk);
        d->reject();
    });
    run(host);
}

}  // namespace lumeko::test::shots
