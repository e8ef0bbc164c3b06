// The windowed user interface: message boxes with the program's captions and icons and the
// desktop bell. Without a real display (the offscreen or minimal platform) it behaves as the
// standard-error interface, so that nothing waits for a click.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui.h"

class QMessageBox;
class QWidget;

namespace lumeko {

// The box QtUi shows: caption, icon, text, buttons (with `labels` for their texts when given),
// the default and escape buttons, and the message and icon named for a screen reader.
std::unique_ptr<QMessageBox> MakeMessageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                                            Buttons buttons, Answer defaultAnswer,
                                            const std::vector<std::string>& labels, QWidget* parent);

class QtUi final : public Ui {
public:
    // Boxes are owned by `owner` when given (the main window), else by the active window.
    explicit QtUi(QWidget* owner = nullptr) : owner_(owner) {}
    void SetOwner(QWidget* owner) { owner_ = owner; }

    void Beep(Sound sound) override;
    Answer Message(std::string_view text, std::string_view caption, MessageIcon icon,
                   Buttons buttons, Answer defaultAnswer) override;
    Answer Ask(std::string_view text, std::string_view caption, MessageIcon icon, Buttons buttons,
               Answer defaultAnswer, const std::vector<std::string>& labels) override;

    // Whether questions can be answered by someone: a display the user sees.
    static bool Interactive();
    // Batch printing (lumeko /q) waits for nobody, display or not: while set, messages go to
    // standard error and questions take their default answers.
    void SetBatch(bool batch) { batch_ = batch; }

private:
    QWidget* owner_;
    bool batch_ = false;
    StderrUi stderrUi_;
};

}  // namespace lumeko
