// Message boxes and the bell; standard error without a display.
#include "app/qt_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "platform/codec.h"

namespace lumeko {

// Shows the program's messages as modal Qt boxes, or hands them to the standard-error interface
// when no display is there or batch mode is set. Message is Ask without labels; Ask makes that
// choice, has MakeMessageBox build the box, runs it and turns the pressed button back into an
// Answer. Captions, texts and labels arrive in CP932 and are converted before Qt sees them. The
// display check is made anew on each call, and counts a missing application object or the
// offscreen and minimal platforms as no display.
bool QtUi::Interactive() {
    if (!QGuiApplication::instance()) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

// The kind of sound is ignored, as the desktop has one bell; without a display or in batch mode
// nothing sounds.
void QtUi::Beep(Sound) {
    if (Interactive() && !batch_) QApplication::beep();
}

// With no labels, the buttons keep Qt's own texts in the installed language.
Answer QtUi::Message(std::string_view text, std::string_view caption, MessageIcon icon,
                     Buttons buttons, Answer defaultAnswer) {
    return Ask(text, caption, icon, buttons, defaultAnswer, {});
}

namespace {

// What a screen reader calls the box's icon: its kind.
QString IconName(MessageIcon icon) {
    // The Japanese literals are also the lookup keys: without a matching catalogue entry they come
    // back unchanged, so rewording one here loses its translation.
    switch (icon) {
    case MessageIcon::Information: return QCoreApplication::translate("lumeko::Ui", "情報");
    case MessageIcon::Warning: return QCoreApplication::translate("lumeko::Ui", "警告");
    case MessageIcon::Question: return QCoreApplication::translate("lumeko::Ui", "質問");
    case MessageIcon::Error: return QCoreApplication::translate("lumeko::Ui", "エラー");
    case MessageIcon::None: break;
    }
    return QString();
}

}  // namespace

// Only builds the box and does not run it, so the caller can inspect or execute it; the caller
// owns the result even when a parent is given.
std::unique_ptr<QMessageBox> MakeMessageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                                            Buttons buttons, Answer defaultAnswer,
                                            const std::vector<std::string>& labels, QWidget* parent) {
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::Information: boxIcon = QMessageBox::Information; break;
    case MessageIcon::Warning: boxIcon = QMessageBox::Warning; break;
    case MessageIcon::Question: boxIcon = QMessageBox::Question; break;
    case MessageIcon::Error: boxIcon = QMessageBox::Critical; break;
    case MessageIcon::None: break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: standard = QMessageBox::Ok; break;
    case Buttons::OkCancel: standard = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: standard = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    auto toStandard = [](Answer a) {
        switch (a) {
        case Answer::Ok: return QMessageBox::Ok;
        case Answer::Cancel: return QMessageBox::Cancel;
        case Answer::Yes: return QMessageBox::Yes;
        case Answer::No: return QMessageBox::No;
        }
        return QMessageBox::Ok;
    };
    const QString message = QString::fromStdString(Cp932ToUtf8(text));
    auto box = std::make_unique<QMessageBox>(boxIcon, QString::fromStdString(Cp932ToUtf8(caption)), message,
                                             standard, parent);
    box->setDefaultButton(toStandard(defaultAnswer));
    // Labels go by position among the buttons present, in the order Ok, Yes, No, Cancel, whatever
    // order the desktop lays them out in. For YesNoCancel with two labels, Ok is skipped without
    // using one, Yes and No take them, and Cancel keeps Qt's text.
    size_t label = 0;
    for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        if (!(standard & b)) continue;
        if (label < labels.size()) box->button(b)->setText(QString::fromStdString(Cp932ToUtf8(labels[label])));
        ++label;
    }
    if (standard & QMessageBox::Cancel) box->setEscapeButton(QMessageBox::Cancel);
    // A screen reader reads the message with the box, and names its icon by its kind.
    box->setAccessibleDescription(message);
    // This is Qt's internal object name for the icon's label; if it is not found, the icon merely
    // stays unnamed.
    if (auto* picture = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        picture->setAccessibleName(IconName(icon));
    return box;
}

Answer QtUi::Ask(std::string_view text, std::string_view caption, MessageIcon icon,
                 Buttons buttons, Answer defaultAnswer, const std::vector<std::string>& labels) {
    // Labels are dropped on this path, since the standard-error interface gets only the text,
    // caption, icon, buttons and default.
    if (!Interactive() || batch_) return stderrUi_.Message(text, caption, icon, buttons, defaultAnswer);

    QWidget* parent = owner_ ? owner_ : QApplication::activeWindow();
    std::unique_ptr<QMessageBox> made = MakeMessageBox(text, caption, icon, buttons, defaultAnswer, labels, parent);
    QMessageBox& box = *made;
    const QMessageBox::StandardButtons standard = box.standardButtons();
    const int result = box.exec();
    // For a standard button, exec returns that button's own value, so changed label texts do not
    // affect the mapping.
    switch (result) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: break;
    }
    // Closed by the window's close box: as the escape button, else the default.
    if (standard & QMessageBox::Cancel) return Answer::Cancel;
    return defaultAnswer;
}

}  // namespace lumeko
