// The command records against the program's tables: the menu bar, the keys, the context menu
// and the toolbar built from them, texts, mnemonics, keys and order; and the records' own
// rules (one command per key, a handler for every command a user can send).
#include "app/command_registry.h"

#include <map>
#include <set>
#include <string>

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/toolbar.h"
#include "job/context.h"

namespace lumeko {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Every menu item with its text, mnemonic and key as the menu bar lists them.
TEST(CommandRegistryTest, MenuItemsTextsMnemonicsAndKeys) {
    struct Item {
        int command;
        const char* text;  // as the menu shows it, "\t" before the key
        const char* mnemonic;
        const char* context;  // the context menu's text, when it has the item
    } items[] = {
        {8, "ファイル選択(&O)...\tCtrl+O", "O", nullptr},
        {4, "クリップボード(&C)\tCtrl+C", "C", nullptr},
        {36, "クリップボード追加(&A)\tCtrl+A", "A", nullptr},
        {21, "スタイル呼出(&R)...\tCtrl+R", "R", nullptr},
        {22, "スタイル保存(&W)...\tCtrl+W", "W", nullptr},
        {2, "終了(&Q)\tEsc", "Q", nullptr},
        {400, "レイアウト(&L)...\tCtrl+L", "L", "レイアウト"},
        {601, "フォント(&F)...\tCtrl+F", "F", "フォント"},
        {500, "ヘッダ・フッタ(&H)...\tCtrl+H", "H", "ヘッダ・フッタ"},
        {28, "フィルタ(&T)...\tCtrl+T", "T", "フィルタ"},
        {17, "プリンタ設定(&S)...\tCtrl+S", "S", "プリンタ設定"},
        {7, "ファイル編集(&E)\tCtrl+E", "E", "ファイル編集"},
        {700, "印刷実行(&P)...\tCtrl+P", "P", "印刷実行"},
        {901, "起動時のオプション(&U)\tCtrl+U", "U", nullptr},
        {900, "その他のオプション(&G)...\tCtrl+G", "G", nullptr},
        {27, "ツールバー(&B)...\tCtrl+B", "B", nullptr},
        {24, "目次(&C)\tF1", "C", nullptr},
        {4017, "キーワードで検索(&K)...", "K", nullptr},
        {26, "サポート(&S)", "S", nullptr},
        {3, "バージョン情報(&I)...", "I", nullptr},
    };
    for (const Item& item : items) {
        const CommandRecord* record = FindCommand(item.command);
        ASSERT_NE(record, nullptr) << item.command;
        EXPECT_EQ(MenuItemText(*record), U(item.text)) << item.command;
        EXPECT_EQ(Mnemonic(CommandText(record->menuText)), U(item.mnemonic)) << item.command;
        if (item.context) {
            EXPECT_EQ(PlainText(CommandText(record->menuText)), U(item.context)) << item.command;
        }
    }
    // The menus in order: titles, items, separators and the recent files' place.
    std::vector<std::pair<std::string, std::vector<int>>> menus;
    for (const MenuLayout& menu : MenuBarLayout())
        menus.push_back({CommandText(menu.title).toStdString(), menu.entries});
    const std::vector<std::pair<std::string, std::vector<int>>> expected = {
        {"ﾌｧｲﾙ(&F)", {8, 4, 36, 0, 21, 22, 0, kRecentItems, 2}},
        {"ｽﾀｲﾙ(&S)", {400, 0, 601, 500, 28, 17}},
        {"印刷(&P)", {7, 0, 700}},
        {"ｵﾌﾟｼｮﾝ(&O)", {901, 900, 27}},
        {"ﾍﾙﾌﾟ(&H)", {24, 4017, 26, 0, 3}},
    };
    EXPECT_EQ(menus, expected);
    EXPECT_EQ(ContextMenuLayout(), (std::vector<int>{400, 601, 500, 28, 17, 7, 700}));
    // Mnemonics are unique within each menu, as the keyboard needs them.
    for (const MenuLayout& menu : MenuBarLayout()) {
        std::set<QString> letters;
        for (int entry : menu.entries)
            if (entry > 0) {
                EXPECT_TRUE(letters.insert(Mnemonic(CommandText(FindCommand(entry)->menuText))).second) << entry;
            }
    }
}

TEST(CommandRegistryTest, PlainTextAndMnemonicOfEitherForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"レイアウト(&L)...", "レイアウト"}, {"&Layout...", "Layout"}, {"Save &As…", "Save As"},
        {"Fish && &Chips", "Fish & Chips"}, {"終了(&Q)\tEsc", "終了"},     {"Plain", "Plain"},
    };
    for (const auto& [text, plain] : cases) EXPECT_EQ(PlainText(U(text)), U(plain)) << text;
    EXPECT_EQ(Mnemonic(U("Fish && &Chips")), "C");
    EXPECT_EQ(Mnemonic(U("Fish && Chips")), "");
}

// The key table: each key belongs to one command, and the keys are the program's table (the
// Part's keys, with Ctrl+J for the line, and the usual zoom keys for the two buttons that
// had none).
TEST(CommandRegistryTest, EachKeySendsOneCommand) {
    std::map<std::string, int> keys;
    for (const Accelerator& a : AcceleratorTable())
        EXPECT_TRUE(keys.emplace(QKeySequence(QString::fromStdString(a.key)).toString().toStdString(), a.command).second)
            << a.key << " bound twice";
    const std::map<std::string, int> expected = {
        {"Ctrl+A", 36},  {"Ctrl+B", 27},  {"Ctrl+C", 4},   {"Ctrl+E", 7},   {"Ctrl+F", 601},  {"Ctrl+G", 900},
        {"Ctrl+H", 500}, {"Ctrl+L", 400}, {"Ctrl+O", 8},   {"Ctrl+P", 700}, {"Ctrl+R", 21},   {"Ctrl+S", 17},
        {"F1", 24},      {"Ctrl+T", 28},  {"Ctrl+U", 901}, {"Ctrl+W", 22},  {"Down", 4021},   {"Right", 4021},
        {"Up", 4023},    {"Left", 4023},  {"PgDown", 4022}, {"PgUp", 4024}, {"Home", 4025},   {"End", 4026},
        {"Esc", 2},      {"Ctrl+J", 4027}, {"Ctrl++", 29}, {"Ctrl+=", 29},  {"Ctrl+-", 30},
    };
    EXPECT_EQ(keys, expected);
}

// Every command a user or the program can send has a record, and every record but the
// repaint and the page indicator a handler; the follow-ups are those of the command table.
TEST(CommandRegistryTest, EveryCommandHasItsHandlerAndFollowUps) {
    const std::map<int, unsigned> follow = {
        {2, 0},   {3, 0},  {4, 0},  {36, 0}, {5, kRepaint}, {7, kCount | kClamp | kRepaint}, {8, 0},
        {17, kRepaint}, {21, kCount | kFirstPage | kRepaint}, {22, 0}, {24, 0}, {26, 0}, {27, 0},
        {28, kCount | kClamp | kRepaint}, {29, 0}, {30, 0}, {31, 0}, {32, 0}, {33, 0}, {34, 0}, {35, 0},
        {400, kCount | kClamp | kRepaint}, {500, kRepaint}, {601, kRepaint}, {700, 0}, {900, 0}, {901, 0},
        {4017, 0}, {4020, 0}, {4021, 0}, {4022, 0}, {4023, 0}, {4024, 0}, {4025, 0}, {4026, 0}, {4027, 0},
    };
    std::set<int> numbers;
    for (const CommandRecord& record : CommandRegistry()) {
        EXPECT_TRUE(numbers.insert(record.number).second) << record.number << " twice";
        ASSERT_TRUE(follow.count(record.number)) << record.number;
        EXPECT_EQ(record.after, follow.at(record.number)) << record.number;
        EXPECT_EQ(record.handler == nullptr, record.number == 5 || record.number == 4020) << record.number;
    }
    EXPECT_EQ(numbers.size(), follow.size());
    EXPECT_EQ(FindCommand(6), nullptr);
    EXPECT_EQ(FindCommand(kCmdPrint)->number, 700);
}

// The toolbar built from the records: the Part's 25 entries with pictures, flags and tool tips.
TEST(CommandRegistryTest, ToolbarAsThePartListsIt) {
    using F = ToolBarFlags;
    struct Button {
        int command;
        int image;
        int32_t F::*flag;
        const char* tip;
    } table[] = {
        {0, -1, nullptr, ""},          {29, 0, &F::Zoom, "ズームイン"},       {30, 1, &F::Zoom, ""},
        {0, -1, nullptr, ""},          {8, 2, &F::FileOpen, "ファイル選択"},  {4, 3, &F::ClipBoard, "クリップボード"},
        {36, 4, &F::ClipBoardAdd, "クリップボード追加"}, {21, 5, &F::StyleLoad, "スタイル呼出"},
        {22, 6, &F::StyleSave, "スタイル保存"},          {0, -1, nullptr, ""},
        {400, 7, &F::Layout, "レイアウト"},  {601, 8, &F::Font, "フォント"},   {500, 9, &F::Header, "ヘッダ･フッタ"},
        {28, 10, &F::Filter, "フィルタ"},    {17, 11, &F::Setup, "プリンタ設定"}, {0, -1, nullptr, ""},
        {7, 12, &F::Edit, "ファイル編集"},   {700, 13, &F::Print, "印刷実行"},  {0, -1, nullptr, ""},
        {24, 14, &F::Help, "ヘルプ"},        {0, -1, nullptr, ""},
        {4024, 15, &F::Page, "－５ページ"},  {4023, 16, &F::Page, "－１ページ"}, {4021, 17, &F::Page, "＋１ページ"},
        {4022, 18, &F::Page, "＋５ページ"},
    };
    const std::vector<ToolbarEntry>& entries = ToolbarEntries();
    ASSERT_EQ(entries.size(), std::size(table));
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].command, table[i].command) << i;
        EXPECT_EQ(entries[i].image, table[i].image) << i;
        EXPECT_EQ(entries[i].flag, table[i].flag) << i;
        EXPECT_EQ(ToolTipText(table[i].command), U(table[i].tip)) << i;
    }
    // The toolbar made from them names each button for a screen reader, zoom out included,
    // and says which keys send it.
    Context context;
    QMainWindow window;
    LumekoToolBar toolbar(&window, context, [](int) {});
    for (const Button& button : table) {
        if (button.command == 0) continue;
        QWidget* widget = toolbar.Widget()->widgetForAction(toolbar.Action(button.command));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->accessibleName(), button.command == 30 ? U("ズームアウト") : U(button.tip));
    }
    EXPECT_EQ(toolbar.Widget()->widgetForAction(toolbar.Action(700))->accessibleDescription(), U("印刷実行 (Ctrl+P)"));
    // The keys as the desktop writes them (arrows may be drawn as arrows).
    const auto native = [](const char* key) { return QKeySequence(key).toString(QKeySequence::NativeText); };
    EXPECT_EQ(toolbar.Widget()->widgetForAction(toolbar.Action(4023))->accessibleDescription(),
              U("－１ページ (") + native("Up") + ", " + native("Left") + ")");
}

}  // namespace
}  // namespace lumeko
