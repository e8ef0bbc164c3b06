// The line in the main window's status bar that says where the PDF printer's file went, with
// buttons that open the file or its folder, and one that puts the line away.
#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QStatusBar;
class QToolButton;

namespace lumeko {

class PdfNotice : public QWidget {
    Q_OBJECT
public:
    // Lives in `bar`, which is shown only while there is something to say.
    explicit PdfNotice(QStatusBar* bar);

    // "PDF を保存しました: PATH", and the bar shown.
    void Show(const std::string& path);
    // The bar put away.
    void Dismiss();

    QString Text() const;
    const std::string& Path() const { return path_; }
    // What opens a file or folder (the desktop's default application; tests record).
    using Opener = std::function<void(const std::string& path)>;
    void SetOpener(Opener opener) { opener_ = std::move(opener); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Open(const std::string& path);
    // The text shortened in the middle to the room the label has.
    void Elide();

    QStatusBar* bar_;
    QLabel* text_;
    QToolButton* openFile_;
    QToolButton* openFolder_;
    QToolButton* close_;
    std::string path_;
    QString full_;
    Opener opener_;
};

}  // namespace lumeko
