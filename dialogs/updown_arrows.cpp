// Up and down arrows beside a number field.
#include "dialogs/updown_arrows.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumeko {

// Turns clicks on two stacked buttons, and Up or Down pressed in an attached line edit, into one
// Stepped signal carrying +1 or -1. The field's text is not touched here; that is left to whoever
// connects to the signal. SetBuddy attaches the field by making this widget its event filter, and
// the field then also sets the preferred height.
UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setObjectName("up");
    down_->setObjectName("down");
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        column->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit Stepped(1); });
    connect(down_, &QToolButton::clicked, this, [this] { emit Stepped(-1); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void UpDownArrows::SetBuddy(QLineEdit* field) {
    // The old field must stop sending its events here; passing null just detaches.
    if (buddy_) buddy_->removeEventFilter(this);
    buddy_ = field;
    if (buddy_) buddy_->installEventFilter(this);
}

// A font height of 20 gives 15, raised to 16; 24 gives 18.
QSize UpDownArrows::sizeHint() const {
    // As wide as an arrow of the style's scroll bars, as tall as the field beside it.
    const int width = qMax(16, fontMetrics().height() * 3 / 4);
    const int height = buddy_ ? buddy_->sizeHint().height() : fontMetrics().height() + 8;
    return {width, height};
}

bool UpDownArrows::eventFilter(QObject* watched, QEvent* event) {
    // While the arrows are disabled, the keys go on to the field unchanged.
    if (watched == buddy_ && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            emit Stepped(key == Qt::Key_Up ? 1 : -1);
            // Returning true keeps the key from the field itself.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDownArrows::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

}  // namespace lumeko
