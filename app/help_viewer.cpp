// The help viewer: a browser over the bundled topics, with a keyword list beside it.
#include "app/help_viewer.h"

#include "app/command_registry.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

#include "app/qt_translations.h"

namespace lumeko {

// Builds a help window from HTML pages held as Qt resources, and finds pages by topic number or by
// keyword prefix. The constructor reads the keywords out of the page files once and keeps them
// sorted; the list and the search both work on that copy. Topic, contents, list and search
// requests all end in Open, which checks the page before it touches the window. The browser then
// loads the page through the loadResource override, where key placeholders are replaced.
const char kHelpContentsPage[] = ":/help/index.html";

namespace {

// The pages name keys by their commands ("{key:700}"): the browser shows the keys the
// command records give them.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    // Style sheets and images pass through unchanged, and so does an invalid result, so a page
    // that failed to load is not turned into an empty but valid one.
    QVariant loadResource(int type, const QUrl& name) override {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::HtmlResource || !resource.isValid()) return resource;
        const QString html = resource.typeId() == QMetaType::QByteArray ? QString::fromUtf8(resource.toByteArray())
                                                                          : resource.toString();
        return ExpandHelpKeys(html);
    }
};

// This reads the raw file, without the browser's key expansion. A file that can't be opened gives
// an empty string, in which HelpKeywords finds no keywords.
QString ReadPage(const QString& page) {
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// A page of the UI's language; the Japanese one where no translation is bundled.
QString LocalPage(const QString& name) {
    // With the English UI, 992.html is tried as ":/help/en/992.html", then as ":/help/992.html";
    // if neither exists the result is empty, which Open refuses.
    const QString page = HelpFolder() + QLatin1Char('/') + name;
    if (QFile::exists(page)) return page;
    const QString japanese = QStringLiteral(":/help/") + name;
    return QFile::exists(japanese) ? japanese : QString();
}

}  // namespace

QString HelpFolder() {
    return CurrentUiLanguage() == UiLanguage::English ? QStringLiteral(":/help/en") : QStringLiteral(":/help");
}

std::vector<HelpKeyword> HelpKeywords() {
    std::vector<HelpKeyword> keywords;
    // The name attribute must come directly before content, both in double quotes; a page that
    // writes them otherwise adds no keywords.
    static const QRegularExpression meta(
        QStringLiteral("<meta\\s+name=\"keywords\"\\s+content=\"([^\"]*)\""),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Without the Subdirectories flag the scan of ":/help" does not descend into ":/help/en", so
    // the two languages don't mix.
    QDirIterator it(HelpFolder(), {QStringLiteral("*.html")}, QDir::Files);
    while (it.hasNext()) {
        const QString page = it.next();
        const QString html = ReadPage(page);
        const QString pageTitle = title.match(html).captured(1).trimmed();
        const QString list = meta.match(html).captured(1);
        for (const QString& word : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QString keyword = word.trimmed();
            // "&amp;" goes last: "&amp;lt;" must end as the text "&lt;", and decoding the
            // ampersand first would turn it into "<".
            keyword.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
            if (!keyword.isEmpty()) keywords.push_back({keyword, page, pageTitle});
        }
    }
    // Search takes the first match, so this order decides which page it opens. Keywords equal but
    // for case are ordered by page path, compared as text: "10.html" comes before "9.html".
    std::sort(keywords.begin(), keywords.end(), [](const HelpKeyword& a, const HelpKeyword& b) {
        const int order = QString::compare(a.keyword, b.keyword, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.page < b.page;
    });
    return keywords;
}

QString HelpTopicPage(int topic) {
    return LocalPage(QStringLiteral("%1.html").arg(topic));
}

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("LumekoHelp");
    setWindowTitle(QCoreApplication::translate("lumeko::HelpViewer", "Lumeko ヘルプ"));
    resize(820, 600);

    auto* side = new QVBoxLayout;
    auto* contents = new QPushButton(QCoreApplication::translate("lumeko::HelpViewer", "目次(&C)"), this);
    contents->setAccessibleDescription(QCoreApplication::translate("lumeko::HelpViewer", "ヘルプの目次を表示します"));
    connect(contents, &QPushButton::clicked, this, [this] { ShowContents(); });
    side->addWidget(contents);
    auto* keywordLabel = new QLabel(QCoreApplication::translate("lumeko::HelpViewer", "キーワード(&K)："), this);
    side->addWidget(keywordLabel);
    searchField_ = new QLineEdit(this);
    searchField_->setObjectName("HelpSearch");
    // Alt+K leads to the field; without its buddy the label would show the "&" itself.
    keywordLabel->setBuddy(searchField_);
    side->addWidget(searchField_);
    keywordList_ = new QListWidget(this);
    keywordList_->setObjectName("HelpKeywords");
    searchField_->setAccessibleDescription(
        QCoreApplication::translate("lumeko::HelpViewer", "入力した文字で始まるキーワードに一覧を絞ります"));
    keywordList_->setAccessibleName(QCoreApplication::translate("lumeko::HelpViewer", "キーワード一覧"));
    keywordList_->setAccessibleDescription(
        QCoreApplication::translate("lumeko::HelpViewer", "選んだキーワードのページを表示します"));
    side->addWidget(keywordList_, 1);

    browser_ = new HelpBrowser(this);
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    // The folder is fixed here, as are the keywords below, while LocalPage asks for the UI
    // language on each call.
    browser_->setSearchPaths({HelpFolder()});
    browser_->setAccessibleName(QCoreApplication::translate("lumeko::HelpViewer", "ヘルプのページ"));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side, 0);
    layout->addWidget(browser_, 1);

    keywords_ = HelpKeywords();
    FillKeywords(QString());
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { FillKeywords(text); });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] { Search(searchField_->text()); });
    // Activation covers the keyboard; the click handler below opens a page on a single click as
    // well.
    connect(keywordList_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Open(item->data(Qt::UserRole).toString());
    });
    connect(keywordList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Open(item->data(Qt::UserRole).toString());
    });
}

void HelpViewer::FillKeywords(const QString& filter) {
    keywordList_->clear();
    for (const HelpKeyword& k : keywords_) {
        if (!filter.isEmpty() && !k.keyword.startsWith(filter, Qt::CaseInsensitive)) continue;
        auto* item = new QListWidgetItem(k.keyword + QStringLiteral(" — ") + k.title, keywordList_);
        // The path travels with the item, so the handlers need not parse the displayed text or
        // match rows to keywords_, which differ once a filter is set.
        item->setData(Qt::UserRole, k.page);
    }
}

// A refused page leaves both the window and the page on display as they were.
bool HelpViewer::Open(const QString& page) {
    if (page.isEmpty() || !QFile::exists(page)) return false;
    // ":/help/992.html" becomes "qrc:/help/992.html", the URL form of the same resource;
    // CurrentPage reverses this.
    browser_->setSource(QUrl(QStringLiteral("qrc") + page));
    show();
    // show() alone does not bring forward a window that is already open behind others.
    raise();
    activateWindow();
    return true;
}

bool HelpViewer::ShowContents() { return Open(LocalPage(QStringLiteral("index.html"))); }

bool HelpViewer::ShowTopic(int topic) { return Open(HelpTopicPage(topic)); }

bool HelpViewer::ShowSearch() {
    if (keywords_.empty()) return false;
    show();
    raise();
    activateWindow();
    // Selecting the old text lets the next typed letter replace it.
    searchField_->setFocus();
    searchField_->selectAll();
    return true;
}

// An empty text is a prefix of every keyword, so it opens the page of the first one.
bool HelpViewer::Search(const QString& text) {
    for (const HelpKeyword& k : keywords_) {
        if (k.keyword.startsWith(text, Qt::CaseInsensitive)) return Open(k.page);
    }
    return false;
}

QString HelpViewer::CurrentPage() const {
    // The browser follows links by itself, without Open, so its source is the reliable record of
    // the current page. Before the first page is opened it is empty, and so is the result.
    QUrl url = browser_->source();
    return url.scheme() == "qrc" ? QStringLiteral(":") + url.path() : url.toString();
}

}  // namespace lumeko
