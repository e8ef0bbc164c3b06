// The main window as a screen reader finds it (Qt's accessibility tree, offscreen): every
// control named and described, the preview naming the page it shows, the focus passing in the
// order the window shows its parts, and every command within reach of the keyboard.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTranslator>

#include <set>
#include <string>

#include "app/command_registry.h"
#include "app/help_viewer.h"
#include "app/preview_view.h"
#include "app/print_job_ui.h"
#include "app/qt_ui.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko {
namespace {

using test::ScriptedUi;
using test::TempDir;

// What a user acts on: everything but containers, text and pictures.
bool Interactive(QAccessible::Role role) {
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::SpinBox:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::ScrollBar:
        case QAccessible::MenuItem:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::PageTab:
        case QAccessible::List:
        case QAccessible::ListItem:
        case QAccessible::Link:
        case QAccessible::Canvas:
        case QAccessible::Graphic:
        case QAccessible::ToolBar:
        case QAccessible::StatusBar:
        case QAccessible::StaticText:
            return true;
        default: return false;
    }
}

// The controls that also say what they do (items, texts and bars need only their names).
bool Described(QAccessible::Role role) {
    switch (role) {
        case QAccessible::MenuItem:
        case QAccessible::ListItem:
        case QAccessible::StaticText:
        case QAccessible::ToolBar:
        case QAccessible::StatusBar:
        case QAccessible::PageTab:
        case QAccessible::Link:
            return false;
        default: return true;
    }
}

// Every shown element of the tree below `root` that a user acts on or reads and that has no
// name (or, for the window's own controls, no description), as "role path".
void Unnamed(QAccessibleInterface* node, const std::string& path, bool descriptions, std::vector<std::string>& out,
             int depth = 0) {
    if (!node || depth > 12) return;
    const QAccessible::State state = node->state();
    if (state.invisible) return;
    const QAccessible::Role role = node->role();
    const std::string here = path + "/" + std::to_string(role) + ":" + node->text(QAccessible::Name).toStdString();
    // A menu item that is a separator needs no name.
    if (Interactive(role) && !(role == QAccessible::MenuItem && node->text(QAccessible::Name).isEmpty() &&
                                node->childCount() == 0 && state.disabled)) {
        if (node->text(QAccessible::Name).trimmed().isEmpty()) out.push_back("no name: " + here);
        else if (descriptions && Described(role) && node->text(QAccessible::Description).trimmed().isEmpty())
            out.push_back("no description: " + here);
    }
    for (int i = 0; i < node->childCount(); ++i) Unnamed(node->child(i), here, descriptions, out, depth + 1);
}

class Window {
public:
    Window() {
        session = std::make_unique<Session>(home.Path(), ui, printers);
        session->LoadState();
        // Every toolbar button shown.
        ToolBarFlags& f = session->context.options.ToolBar;
        for (int32_t ToolBarFlags::*flag :
             {&ToolBarFlags::FileOpen, &ToolBarFlags::ClipBoard, &ToolBarFlags::ClipBoardAdd, &ToolBarFlags::Font,
              &ToolBarFlags::Header, &ToolBarFlags::Filter, &ToolBarFlags::Setup, &ToolBarFlags::Edit,
              &ToolBarFlags::Help})
            f.*flag = 1;
        window = std::make_unique<MainWindow>(*session);
    }
    TempDir home{"lumeko-a11y"};
    TempDir docs{"lumeko-a11y-docs"};
    ScriptedUi ui;
    FakePrinterService printers;
    std::unique_ptr<Session> session;
    std::unique_ptr<MainWindow> window;
};

TEST(MainWindowAccessibilityTest, EveryControlIsNamedAndDescribed) {
    Window s;
    MainWindow& w = *s.window;
    // A document of three sheets, on its second.
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\n";
    w.OpenDocument(s.docs.Write("three.txt", text));
    ASSERT_GE(s.session->context.shell.PageCount, 2);
    w.Command(kCmdNextPage);
    w.ShowPdfWritten(s.docs.Write("three.pdf", "%PDF-1.4\n"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&w);
    ASSERT_NE(root, nullptr);
    std::vector<std::string> missing;
    Unnamed(root, "", true, missing);
    // The menus themselves, as they open.
    for (QAction* menu : w.menuBar()->actions()) Unnamed(QAccessible::queryAccessibleInterface(menu->menu()), menu->text().toStdString(), false, missing);
    Unnamed(QAccessible::queryAccessibleInterface(w.ContextMenu()), "context", false, missing);
    // The help window and the print job's window.
    ASSERT_TRUE(w.Help()->ShowContents());
    Unnamed(QAccessible::queryAccessibleInterface(w.Help()), "help", true, missing);
    {
        // Named here; the dialogs' naming describes its controls as it does every dialog's.
        PrintStopWindow stop(s.session->context, &w);
        stop.show();
        Unnamed(QAccessible::queryAccessibleInterface(&stop), "stop", false, missing);
    }
    // A message box as the windowed Ui shows it: its parts named, the message as its description.
    for (MessageIcon icon : {MessageIcon::Warning, MessageIcon::Error, MessageIcon::Question}) {
        std::unique_ptr<QMessageBox> box =
            MakeMessageBox("text", "Lumeko", icon, Buttons::YesNoCancel, Answer::Yes, {}, &w);
        box->show();
        Unnamed(QAccessible::queryAccessibleInterface(box.get()), "box", false, missing);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box.get())->text(QAccessible::Description), "text");
    }
    for (const std::string& m : missing) ADD_FAILURE() << m;

    // The preview names the page it shows, and follows the page.
    const ShellState& shell = s.session->context.shell;
    const QString page = QString("Page %1/%2").arg(shell.CurrentPage).arg(shell.PageCount);
    EXPECT_EQ(shell.CurrentPage, 2);
    EXPECT_EQ(w.Preview()->accessibleName(), QString::fromUtf8("プレビュー"));
    QAccessibleInterface* preview = QAccessible::queryAccessibleInterface(w.Preview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->role(), QAccessible::Graphic);  // a picture of the page, not a filler
    EXPECT_EQ(preview->text(QAccessible::Name), QString::fromUtf8("プレビュー"));
    EXPECT_TRUE(w.Preview()->accessibleDescription().contains(page)) << w.Preview()->accessibleDescription().toStdString();
    EXPECT_TRUE(w.Preview()->accessibleDescription().contains("three.txt"));
    auto* indicator = qobject_cast<QLabel*>(w.menuBar()->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->accessibleName(), page);
    w.Command(kCmdFirstPage);
    EXPECT_TRUE(w.Preview()->accessibleDescription().contains(QString("Page 1/%1").arg(shell.PageCount)));
    EXPECT_EQ(indicator->accessibleName(), QString("Page 1/%1").arg(shell.PageCount));
}

// The focus goes round the window's parts as they are shown, top to bottom: the preview, then
// the status line's buttons from left to right (the toolbar's buttons take no focus: their
// commands have keys and menu items).
TEST(MainWindowAccessibilityTest, TabOrderFollowsTheWindow) {
    Window s;
    MainWindow& w = *s.window;
    w.ShowPdfWritten(s.docs.Write("out.pdf", "%PDF-1.4\n"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    w.Preview()->setFocus();
    std::vector<QWidget*> chain;
    QWidget* start = w.Preview();
    QWidget* next = start;
    for (int i = 0; i < 100; ++i) {
        next = next->nextInFocusChain();
        if (next == start) break;
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) && next->window() == &w)
            chain.push_back(next);
    }
    // Positions on the screen, in focus order starting after the preview: every stop lies
    // below or to the right of the one before, until the order comes round to the top again.
    std::vector<QPoint> at;
    for (QWidget* widget : chain) at.push_back(widget->mapTo(&w, QPoint(0, 0)));
    int turns = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        const bool forward = at[i].y() > at[i - 1].y() || (at[i].y() == at[i - 1].y() && at[i].x() > at[i - 1].x());
        if (!forward) ++turns;
    }
    EXPECT_LE(turns, 1) << "focus order jumps about";
    // Below the preview: the status line's buttons, left to right.
    std::vector<QString> names;
    for (QWidget* widget : chain) names.push_back(widget->objectName());
    EXPECT_EQ(names, (std::vector<QString>{"pdfOpen", "pdfOpenFolder", "pdfNoticeClose"}));
    // The preview takes the keys' focus, so that the page keys reach it.
    EXPECT_TRUE(w.Preview()->focusPolicy() & Qt::TabFocus);
}

// Every command a user sends has a key or a menu item with a mnemonic (under a menu with one);
// the preview's context menu opens from the keyboard too.
TEST(MainWindowAccessibilityTest, EveryCommandWorksFromTheKeyboard) {
    std::set<int> inMenus;
    for (const MenuLayout& menu : MenuBarLayout()) {
        ASSERT_FALSE(Mnemonic(CommandText(menu.title)).isEmpty()) << menu.title;
        for (int entry : menu.entries) {
            if (entry == kRecentItems)
                for (int k = 0; k < 5; ++k) inMenus.insert(kCmdRecent1 + k);  // "&1 ..." to "&5 ..."
            else if (entry > 0 && !Mnemonic(CommandText(FindCommand(entry)->menuText)).isEmpty())
                inMenus.insert(entry);
        }
    }
    for (const CommandRecord& record : CommandRegistry()) {
        if (record.number == kCmdRefresh || record.number == kCmdPageIndicator) continue;  // no user's
        EXPECT_TRUE(!CommandKeys(record).empty() || inMenus.count(record.number))
            << record.number << " out of the keyboard's reach";
    }

    Window s;
    MainWindow& w = *s.window;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(10, 10), w.Preview()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(w.Preview(), &key);
    EXPECT_TRUE(w.ContextMenu()->isVisible());
    w.ContextMenu()->hide();
}

// A catalogue that knows two texts of the commands' context in English.
class TwoTexts : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "lumeko::Commands") != 0) return QString();
        // Written without its key: the menu shows the command's own.
        if (QString::fromUtf8(source) == QString::fromUtf8("レイアウト(&L)...\tCtrl+L")) return "&Layout...";
        if (QString::fromUtf8(source) == QString::fromUtf8("レイアウト")) return "Layout";
        if (QString::fromUtf8(source) == QString::fromUtf8("ｽﾀｲﾙ(&S)")) return "&Style";
        return QString();
    }
};

// A language installed while the window is open reaches its menus, context menu and toolbar,
// and the texts come back when it goes.
TEST(MainWindowAccessibilityTest, TheCommandsFollowTheLanguage) {
    Window s;
    MainWindow& w = *s.window;
    auto* toolbar = w.findChild<QToolBar*>("toolbar");
    ASSERT_NE(toolbar, nullptr);
    QAction* layoutButton = nullptr;
    for (QAction* action : toolbar->actions())
        if (action->objectName() == "c400") layoutButton = action;
    ASSERT_NE(layoutButton, nullptr);
    auto contextText = [&] {
        for (QAction* action : w.ContextMenu()->actions())
            if (action->data().toInt() == 400) return action->text();
        return QString();
    };
    TwoTexts english;
    QCoreApplication::installTranslator(&english);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(w.MenuAction(400)->text(), "&Layout...\tCtrl+L");
    EXPECT_EQ(w.menuBar()->actions()[1]->text(), "&Style");
    EXPECT_EQ(contextText(), "Layout");
    EXPECT_EQ(layoutButton->toolTip(), "Layout");
    EXPECT_EQ(toolbar->widgetForAction(layoutButton)->accessibleName(), "Layout");
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(w.MenuAction(400)->text(), QString::fromUtf8("レイアウト(&L)...\tCtrl+L"));
    EXPECT_EQ(contextText(), QString::fromUtf8("レイアウト"));
    EXPECT_EQ(layoutButton->toolTip(), QString::fromUtf8("レイアウト"));
}

}  // namespace
}  // namespace lumeko
