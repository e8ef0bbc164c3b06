// The in-program help: HTML topics bundled under :/help/ (English ones under :/help/en/),
// addressed by topic number (":/help/<number>.html"), with the contents page and a keyword
// search over the keywords each topic names, in the UI's language.
#pragma once

#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace lumeko {

// The help topics the shell opens itself (the settings dialogs name their own).
enum HelpTopic : int {
    kHelpPrint = 992,
    kHelpSupport = 998,
};

// One keyword and the page it leads to.
struct HelpKeyword {
    QString keyword;
    QString page;   // resource path
    QString title;  // the page's title
};

// Every keyword of every bundled page (from <meta name="keywords">, separated by commas), in
// keyword order.
std::vector<HelpKeyword> HelpKeywords();
// The resource path of a topic number; empty when the help has no such topic.
QString HelpTopicPage(int topic);
// The contents page.
extern const char kHelpContentsPage[];  // ":/help/index.html"

// The folder of the topics in the UI's language: ":/help" (Japanese) or ":/help/en" (English,
// the same file names).
QString HelpFolder();

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* owner = nullptr);

    // Each shows the viewer; false when the help is missing (nothing is shown).
    bool ShowContents();
    bool ShowTopic(int topic);
    bool ShowSearch();
    // Shows the first page whose keyword begins with `text` (letters without case).
    bool Search(const QString& text);

    QString CurrentPage() const;
    QTextBrowser* Browser() const { return browser_; }

private:
    bool Open(const QString& page);
    void FillKeywords(const QString& filter);

    QTextBrowser* browser_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    QListWidget* keywordList_ = nullptr;
    std::vector<HelpKeyword> keywords_;
};

}  // namespace lumeko
