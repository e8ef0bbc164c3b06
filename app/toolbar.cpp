// The toolbar's buttons and their states; the pictures come from the desktop's icon theme
// where one fits and from the bundled images otherwise.
#include "app/toolbar.h"

#include <QCoreApplication>
#include <QAction>
#include <QMainWindow>
#include <QCoreApplication>
#include <QToolBar>
#include <QToolButton>

#include "app/command_registry.h"
#include "app/commands.h"
#include "app/preview_view.h"
#include "job/context.h"

namespace lumeko {

// Builds a row of icon buttons from one static table, made on the first call, and keeps their
// texts, visibility and enabled state in step with the language, the options and the preview's
// zoom. The constructor turns the entries into actions in table order, so index i means the same
// button in both lists; lookup, retranslation and showing rest on that. Command 0 marks a
// separator, which those passes skip. A click only passes the command's number to the callback
// given at construction.
const std::vector<ToolbarEntry>& ToolbarEntries() {
    static const std::vector<ToolbarEntry> entries = [] {
        std::vector<ToolbarEntry> list;
        for (const int command : ToolbarLayout()) {
            if (command == kSeparator) {
                list.push_back({});
                continue;
            }
            const CommandRecord* record = FindCommand(command);
            list.push_back({command, record->picture, record->flag, record->themeIcon});
        }
        return list;
    }();
    return entries;
}

QIcon BundledToolbarIcon(int image) {
    // 16 x 16 with a 32 x 32 twin for screens of twice the density.
    const QString name = QStringLiteral(":/icons/tb%1").arg(image, 2, 10, QLatin1Char('0'));
    QIcon icon;
    icon.addFile(name + QStringLiteral(".png"), QSize(16, 16));
    icon.addFile(name + QStringLiteral("@2x.png"), QSize(32, 32));
    return icon;
}

// An entry without a theme name takes the bundled picture directly; otherwise that picture is what
// fromTheme returns when the theme lacks the icon. The fallback theme name is set for the whole
// process, so later calls find it set and leave it alone.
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
    // QMainWindow offers this action in its context menu; hiding it keeps the user from switching
    // the bar off there, past the program's own command.
    toolbar_->toggleViewAction()->setVisible(false);
    for (const ToolbarEntry& entry : ToolbarEntries()) {
        if (entry.command == 0) {
            // Separators go into the list too, or every later button's index would slip against
            // the table.
            actions_.push_back(toolbar_->addSeparator());
            continue;
        }
        QAction* action = new QAction(ToolbarIcon(entry), QString(), toolbar_);
        action->setObjectName(QStringLiteral("c%1").arg(entry.command));
        const int command = entry.command;
        // With toolbar_ as the context object the connection ends with the bar. The lambda also
        // reads this object's members, so the object must exist as long as a button can fire.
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
    Retranslate();
    if (window) window->addToolBar(Qt::TopToolBarArea, toolbar_);
    // Rebuild enables each button it shows, so UpdateStates has to come after it: in the other
    // order a zoom button at its limit would be enabled again.
    Rebuild();
    UpdateStates();
    // The zoom buttons follow the preview's zoom.
    if (window)
        if (auto* preview = qobject_cast<PreviewView*>(window->centralWidget()))
            QObject::connect(preview, &PreviewView::Zoomed, toolbar_, [this] { UpdateStates(); });
}

LumekoToolBar::~LumekoToolBar() = default;

// Returns null for 0, which separators share, and for a command that has no button.
QAction* LumekoToolBar::Action(int command) const {
    const auto& entries = ToolbarEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].command == command && command != 0) return actions_[i];
    return nullptr;
}

// Sets each text afresh from the command's record, so it can run again after a change of language.
void LumekoToolBar::Retranslate() {
    // A screen reader names the buttons by their tool tips.
    const auto& entries = ToolbarEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].command == 0) continue;
        const CommandRecord& record = *FindCommand(entries[i].command);
        actions_[i]->setToolTip(ToolTipText(record.number));
        if (QWidget* button = toolbar_->widgetForAction(actions_[i])) {
            button->setAccessibleName(AccessibleCommandName(record));
            button->setAccessibleDescription(AccessibleCommandDescription(record));
        }
    }
    toolbar_->setAccessibleName(PlainText(CommandText(FindCommand(kCmdToolbar)->menuText)));
    // The button that shows the buttons a narrow window has no room for.
    if (auto* more = toolbar_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QCoreApplication::translate("lumeko::Commands", "ツールバーの続き"));
        more->setAccessibleDescription(QCoreApplication::translate("lumeko::Commands", "入りきらないボタンを表示します"));
    }
}

void LumekoToolBar::Rebuild() {
    const auto& entries = ToolbarEntries();
    const ToolBarFlags& flags = context_.options.ToolBar;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].command == 0) continue;
        // The entry's flag is a pointer to a member of the options, so each button reads its own
        // field; nonzero shows it.
        const bool shown = flags.*(entries[i].flag) != 0;
        actions_[i]->setVisible(shown);
        if (shown) actions_[i]->setEnabled(true);
    }
}

// At kMaxScaleNumber the test scale < kMaxScaleNumber fails and the BelowLargestZoom button goes
// grey; one step lower it is enabled again.
void LumekoToolBar::UpdateStates() {
    const int scale = PreviewZoom(context_.app);
    for (const ToolbarEntry& entry : ToolbarEntries()) {
        if (entry.command == 0) continue;
        switch (FindCommand(entry.command)->rule) {
            case EnabledRule::BelowLargestZoom: EnableButton(entry.command, scale < kMaxScaleNumber); break;
            case EnabledRule::AboveSmallestZoom: EnableButton(entry.command, scale > kMinScaleNumber); break;
            default: break;  // the menu's rules leave the buttons as they are
        }
    }
}

void LumekoToolBar::EnableButton(int command, bool enable) {
    if (QAction* action = Action(command)) action->setEnabled(enable);
}

}  // namespace lumeko
