// The up and down arrows that sit beside a number field in the settings dialogs: a click (or
// the arrow keys in the field) steps the field by one; the dialog decides what one step means.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace lumeko {

class UpDownArrows : public QWidget {
    Q_OBJECT

public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    // The field the arrows belong to: Up and Down pressed in it step as the arrows do.
    void SetBuddy(QLineEdit* field);
    QLineEdit* Buddy() const { return buddy_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // +1 for the up arrow, -1 for the down arrow.
    void Stepped(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QLineEdit* buddy_ = nullptr;
};

}  // namespace lumeko
