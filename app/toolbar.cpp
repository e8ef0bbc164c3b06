// The toolbar's buttons and their states; the pictures come from the desktop's icon theme
// where one fits and from the bundled images otherwise.
#include "app/toolbar.h"

#include <QCoreApplication>
#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include "app/preview_view.h"
#include "job/context.h"

namespace lumeko {

const std::vector<ToolbarEntry>& ToolbarEntries() {
    using F = ToolBarFlags;
    static const std::vector<ToolbarEntry> entries = {
        {},
        {29, 0, &F::Zoom, "zoom-in"},
        {30, 1, &F::Zoom, "zoom-out"},
        {},
        {8, 2, &F::FileOpen, "document-open"},
        {4, 3, &F::ClipBoard, "edit-paste"},
        {36, 4, &F::ClipBoardAdd, nullptr},
        {21, 5, &F::StyleLoad, nullptr},
        {22, 6, &F::StyleSave, nullptr},
        {},
        {400, 7, &F::Layout, nullptr},
        {601, 8, &F::Font, "preferences-desktop-font"},
        {500, 9, &F::Header, nullptr},
        {28, 10, &F::Filter, nullptr},
        {17, 11, &F::Setup, nullptr},
        {},
        {7, 12, &F::Edit, "accessories-text-editor"},
        {700, 13, &F::Print, "document-print"},
        {},
        {24, 14, &F::Help, "help-browser"},
        {},
        {4024, 15, &F::Page, nullptr},
        {4023, 16, &F::Page, "go-previous"},
        {4021, 17, &F::Page, "go-next"},
        {4022, 18, &F::Page, nullptr},
    };
    return entries;
}

QString ToolTipText(int command) {
    switch (command) {
        case 29: return QString::fromUtf8("ズームイン");
        case 8: return QString::fromUtf8("ファイル選択");
        case 4: return QString::fromUtf8("クリップボード");
        case 36: return QString::fromUtf8("クリップボード追加");
        case 21: return QString::fromUtf8("スタイル呼出");
        case 22: return QString::fromUtf8("スタイル保存");
        case 400: return QString::fromUtf8("レイアウト");
        case 601: return QString::fromUtf8("フォント");
        case 500: return QString::fromUtf8("ヘッダ･フッタ");
        case 28: return QString::fromUtf8("フィルタ");
        case 17: return QString::fromUtf8("プリンタ設定");
        case 7: return QString::fromUtf8("ファイル編集");
        case 700: return QString::fromUtf8("印刷実行");
        case 24: return QString::fromUtf8("ヘルプ");
        case 4024: return QString::fromUtf8("－５ページ");
        case 4023: return QString::fromUtf8("－１ページ");
        case 4021: return QString::fromUtf8("＋１ページ");
        case 4022: return QString::fromUtf8("＋５ページ");
        default: return QString();  // the string table has no entry (zoom out among them)
    }
}

QIcon BundledToolbarIcon(int image) {
    // 16 x 16 with a 32 x 32 twin for screens of twice the density.
    const QString name = QStringLiteral(":/icons/tb%1").arg(image, 2, 10, QLatin1Char('0'));
    QIcon icon;
    icon.addFile(name + QStringLiteral(".png"), QSize(16, 16));
    icon.addFile(name + QStringLiteral("@2x.png"), QSize(32, 32));
    return icon;
}

QIcon ToolbarIcon(const ToolbarEntry& entry) {
    QIcon bundled = BundledToolbarIcon(entry.image);
    if (!entry.themeIcon) return bundled;
    // Without a desktop session Qt knows no theme; the system's own is the one to look in.
    if (QIcon::themeName().isEmpty() && QIcon::fallbackThemeName().isEmpty())
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    return QIcon::fromTheme(QString::fromLatin1(entry.themeIcon), bundled);
}

LumekoToolBar::LumekoToolBar(QMainWindow* window, Context& context, std::function<void(int)> sendCommand)
    : context_(context), sendCommand_(std::move(sendCommand)) {
    toolbar_ = new QToolBar(window);
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setIconSize(QSize(16, 16));
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->toggleViewAction()->setVisible(false);
    for (const ToolbarEntry& entry : ToolbarEntries()) {
        if (entry.command == 0) {
            actions_.push_back(toolbar_->addSeparator());
            continue;
        }
        QAction* action = new QAction(ToolbarIcon(entry), QString(), toolbar_);
        action->setObjectName(QStringLiteral("c%1").arg(entry.command));
        action->setToolTip(QCoreApplication::translate("lumeko::Commands", ToolTipText(entry.command).toUtf8().constData()));
        const int command = entry.command;
        QObject::connect(action, &QAction::triggered, toolbar_, [this, command] {
            if (sendCommand_) sendCommand_(command);
        });
        toolbar_->addAction(action);
        actions_.push_back(action);
    }
    // Buttons are 24 x 24 pixels.
    for (QAction* action : actions_)
        if (QWidget* button = toolbar_->widgetForAction(action); button && !action->isSeparator())
            button->setFixedSize(24, 24);
    if (window) window->addToolBar(Qt::TopToolBarArea, toolbar_);
    Rebuild();
    UpdateStates();
    // The zoom buttons follow the preview's zoom.
    if (window)
        if (auto* preview = qobject_cast<PreviewView*>(window->centralWidget()))
            QObject::connect(preview, &PreviewView::Zoomed, toolbar_, [this] { UpdateStates(); });
}

LumekoToolBar::~LumekoToolBar() = default;

QAction* LumekoToolBar::Action(int command) const {
    const auto& entries = ToolbarEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].command == command && command != 0) return actions_[i];
    return nullptr;
}

void LumekoToolBar::Rebuild() {
    const auto& entries = ToolbarEntries();
    const ToolBarFlags& flags = context_.options.ToolBar;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].command == 0) continue;
        const bool shown = flags.*(entries[i].flag) != 0;
        actions_[i]->setVisible(shown);
        if (shown) actions_[i]->setEnabled(true);
    }
}

void LumekoToolBar::UpdateStates() {
    const int scale = PreviewZoom(context_.app);
    EnableButton(29, scale < kMaxScaleNumber);
    EnableButton(30, scale > kMinScaleNumber);
}

void LumekoToolBar::EnableButton(int command, bool enable) {
    if (QAction* action = Action(command)) action->setEnabled(enable);
}

}  // namespace lumeko
