// Where the PDF went, in the status bar.
#include "app/pdf_notice.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include "app/commands.h"

namespace lumeko {

namespace {

// The length comes from the string's own size, so no terminator is searched for. The bytes are
// read as UTF-8.
QString PathText(const std::string& path) { return QString::fromUtf8(path.data(), qsizetype(path.size())); }

QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& accessible) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setAccessibleName(accessible);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The bar is this widget's parent and so owns it, as this widget owns the label and the buttons.
PdfNotice::PdfNotice(QStatusBar* bar) : QWidget(bar), bar_(bar) {
    setObjectName(QStringLiteral("pdfNotice"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("pdfNoticeText"));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is shortened in the middle rather than widening the window.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    openFile_ = Button(this, "pdfOpen", QCoreApplication::translate("lumeko::PdfNotice", "開く"), QCoreApplication::translate("lumeko::PdfNotice", "PDF を開く"));
    openFolder_ = Button(this, "pdfOpenFolder", QCoreApplication::translate("lumeko::PdfNotice", "フォルダを開く"), QCoreApplication::translate("lumeko::PdfNotice", "PDF のフォルダを開く"));
    close_ = Button(this, "pdfNoticeClose", QStringLiteral("×"), QCoreApplication::translate("lumeko::PdfNotice", "閉じる"));
    // Stretch 1 gives the label the width the buttons leave over.
    layout->addWidget(text_, 1);
    layout->addWidget(openFile_);
    layout->addWidget(openFolder_);
    layout->addWidget(close_);
    bar_->addWidget(this, 1);
    bar_->hide();
    // The path is read at the click, not here, so the buttons act on the file of the latest Show.
    connect(openFile_, &QToolButton::clicked, this, [this] { Open(path_); });
    // For "/home/u/書類/memo.txt.pdf" the folder opened is "/home/u/書類".
    connect(openFolder_, &QToolButton::clicked, this, [this] { Open(FolderOf(path_)); });
    connect(close_, &QToolButton::clicked, this, [this] { Dismiss(); });
}

void PdfNotice::Show(const std::string& path) {
    path_ = path;
    // Kept whole, because the label itself may hold only a shortened copy.
    full_ = QCoreApplication::translate("lumeko::PdfNotice", "PDF を保存しました: %1").arg(PathText(path));
    text_->setToolTip(PathText(path));
    text_->setAccessibleName(full_);
    // What each button acts on, for a screen reader.
    text_->setAccessibleDescription(PathText(path));
    openFile_->setAccessibleDescription(PathText(path));
    openFolder_->setAccessibleDescription(PathText(FolderOf(path)));
    close_->setAccessibleDescription(full_);
    bar_->show();
    // The text is cut to the label's present width; resizeEvent cuts it again when the width
    // changes.
    Elide();
}

void PdfNotice::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Elide();
}

void PdfNotice::Elide() {
    // Cutting starts from the whole text each time, so a widened window brings back what a narrow
    // one dropped.
    text_->setText(text_->fontMetrics().elidedText(full_, Qt::ElideMiddle, std::max(0, text_->width())));
}

// The path and text stay, so Path and Text still answer with the last notice.
void PdfNotice::Dismiss() { bar_->hide(); }

QString PdfNotice::Text() const { return full_; }

void PdfNotice::Open(const std::string& path) {
    // Empty until the first Show.
    if (path.empty()) return;
    // A set opener replaces the desktop's entirely.
    if (opener_) {
        opener_(path);
        return;
    }
    // As a local file, a "#" or "%" in the name stays part of the path.
    QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(path)));
}

}  // namespace lumeko
