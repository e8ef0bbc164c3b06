// The command records and what the menus, keys, toolbar and help take from them.
#include "app/command_registry.h"

#include <cstring>

#include <QCoreApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QStringList>

#include "app/commands.h"
#include "app/main_window.h"

namespace lumeko {

// The table is built on the first call and lives until the program ends, so pointers to its
// records may be kept. Designated initialisers must follow the order in which CommandRecord
// declares its fields; a field left out takes its default. The part of a menu text after the tab
// is no mere label: CommandKeys reads the key from it, so changing it changes the shortcut, the
// help and the accelerator table together.
std::span<const CommandRecord> CommandRegistry() {
    using F = ToolBarFlags;
    using M = MainWindow;
    using R = EnabledRule;
    // QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the literal as it
    // is. The translation is looked up at each use by CommandText, so this table does not depend
    // on the language in force when it is built.
    static const CommandRecord records[] = {
        {.number = kCmdExit,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "終了(&Q)\tEsc"),
         .handler = &M::OnExit},
        {.number = kCmdAbout,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "バージョン情報(&I)..."),
         .handler = &M::OnAbout},
        {.number = kCmdClipboard,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "クリップボード(&C)\tCtrl+C"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "クリップボード"),
         .picture = 3,
         .flag = &F::ClipBoard,
         .themeIcon = "edit-paste",
         .rule = R::ClipboardHasText,
         .handler = &M::OnClipboard},
        {.number = kCmdClipboardAdd,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "クリップボード追加(&A)\tCtrl+A"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "クリップボード追加"),
         .picture = 4,
         .flag = &F::ClipBoardAdd,
         .rule = R::ClipboardHasText,
         .handler = &M::OnClipboard},
        {.number = kCmdRefresh, .after = kRepaint},
        {.number = kCmdEdit,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "ファイル編集(&E)\tCtrl+E"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "ファイル編集"),
         .picture = 12,
         .flag = &F::Edit,
         .themeIcon = "accessories-text-editor",
         .rule = R::DocumentOpens,
         .handler = &M::OnEdit,
         .after = kCount | kClamp | kRepaint},
        {.number = kCmdOpen,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "ファイル選択(&O)...\tCtrl+O"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "ファイル選択"),
         .picture = 2,
         .flag = &F::FileOpen,
         .themeIcon = "document-open",
         .handler = &M::OnOpen},
        {.number = kCmdPrinterSetup,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "プリンタ設定(&S)...\tCtrl+S"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "プリンタ設定"),
         .picture = 11,
         .flag = &F::Setup,
         .handler = &M::OnPrinterSetup,
         .after = kRepaint},
        {.number = kCmdLoadStyle,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "スタイル呼出(&R)...\tCtrl+R"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "スタイル呼出"),
         .picture = 5,
         .flag = &F::StyleLoad,
         .handler = &M::OnLoadStyle,
         .after = kCount | kFirstPage | kRepaint},
        {.number = kCmdSaveStyle,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "スタイル保存(&W)...\tCtrl+W"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "スタイル保存"),
         .picture = 6,
         .flag = &F::StyleSave,
         .handler = &M::OnSaveStyle},
        {.number = kCmdHelpContents,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "目次(&C)\tF1"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "ヘルプ"),
         .picture = 14,
         .flag = &F::Help,
         .themeIcon = "help-browser",
         .handler = &M::OnHelpContents},
        {.number = kCmdSupport,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "サポート(&S)"),
         .handler = &M::OnSupport},
        {.number = kCmdToolbar,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "ツールバー(&B)...\tCtrl+B"),
         .handler = &M::OnToolbar},
        {.number = kCmdFilter,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "フィルタ(&T)...\tCtrl+T"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "フィルタ"),
         .picture = 10,
         .flag = &F::Filter,
         .handler = &M::OnFilter,
         .after = kCount | kClamp | kRepaint},
        // The zoom has no menu item; its keys are the desktop's usual ones.
        {.number = kCmdZoomIn,
         .keys = {"Ctrl++", "Ctrl+="},
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "ズームイン"),
         .picture = 0,
         .flag = &F::Zoom,
         .themeIcon = "zoom-in",
         .rule = R::BelowLargestZoom,
         .handler = &M::OnZoom},
        // The string table has no tool tip for zoom out; a screen reader still needs a name.
        {.number = kCmdZoomOut,
         .keys = {"Ctrl+-"},
         .accessibleName = QT_TRANSLATE_NOOP("lumeko::Commands", "ズームアウト"),
         .picture = 1,
         .flag = &F::Zoom,
         .themeIcon = "zoom-out",
         .rule = R::AboveSmallestZoom,
         .handler = &M::OnZoom},
        // The recent-file items take their texts from the list.
        {.number = kCmdRecent1, .handler = &M::OnRecent},
        {.number = kCmdRecent1 + 1, .handler = &M::OnRecent},
        {.number = kCmdRecent1 + 2, .handler = &M::OnRecent},
        {.number = kCmdRecent1 + 3, .handler = &M::OnRecent},
        {.number = kCmdRecent1 + 4, .handler = &M::OnRecent},
        {.number = kCmdLayout,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "レイアウト(&L)...\tCtrl+L"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "レイアウト"),
         .picture = 7,
         .flag = &F::Layout,
         .handler = &M::OnLayout,
         .after = kCount | kClamp | kRepaint},
        {.number = kCmdHeader,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "ヘッダ・フッタ(&H)...\tCtrl+H"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "ヘッダ･フッタ"),
         .picture = 9,
         .flag = &F::Header,
         .handler = &M::OnHeader,
         .after = kRepaint},
        {.number = kCmdFont,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "フォント(&F)...\tCtrl+F"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "フォント"),
         .picture = 8,
         .flag = &F::Font,
         .themeIcon = "preferences-desktop-font",
         .handler = &M::OnFont,
         .after = kRepaint},
        {.number = kCmdPrint,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "印刷実行(&P)...\tCtrl+P"),
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "印刷実行"),
         .picture = 13,
         .flag = &F::Print,
         .themeIcon = "document-print",
         .handler = &M::OnPrint},
        {.number = kCmdOptions,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "その他のオプション(&G)...\tCtrl+G"),
         .handler = &M::OnOptions},
        {.number = kCmdStartup,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "起動時のオプション(&U)\tCtrl+U"),
         .handler = &M::OnStartup},
        {.number = kCmdHelpSearch,
         .menuText = QT_TRANSLATE_NOOP("lumeko::Commands", "キーワードで検索(&K)..."),
         .handler = &M::OnHelpSearch},
        {.number = kCmdPageIndicator},
        {.number = kCmdNextPage,
         .keys = {"Down", "Right"},
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "＋１ページ"),
         .picture = 17,
         .flag = &F::Page,
         .themeIcon = "go-next",
         .handler = &M::OnScroll},
        {.number = kCmdFivePagesOn,
         .keys = {"PgDown"},
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "＋５ページ"),
         .picture = 18,
         .flag = &F::Page,
         .handler = &M::OnScroll},
        {.number = kCmdPreviousPage,
         .keys = {"Up", "Left"},
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "－１ページ"),
         .picture = 16,
         .flag = &F::Page,
         .themeIcon = "go-previous",
         .handler = &M::OnScroll},
        {.number = kCmdFivePagesBack,
         .keys = {"PgUp"},
         .toolTip = QT_TRANSLATE_NOOP("lumeko::Commands", "－５ページ"),
         .picture = 15,
         .flag = &F::Page,
         .handler = &M::OnScroll},
        {.number = kCmdFirstPage, .keys = {"Home"}, .handler = &M::OnFirstPage},
        {.number = kCmdLastPage, .keys = {"End"}, .handler = &M::OnLastPage},
        {.number = kCmdGoToLine, .keys = {"Ctrl+J"}, .handler = &M::OnGoToLine},
    };
    return records;
}

// A linear search in which the first match wins, so a second record with the same number would not
// be found. Returns nullptr for a number without a record, and callers have to test for it.
const CommandRecord* FindCommand(int number) {
    for (const CommandRecord& record : CommandRegistry())
        if (record.number == number) return &record;
    return nullptr;
}

// Apart from kSeparator and kRecentItems, each entry is the number of a record in CommandRegistry;
// a new entry needs a record there with a menu text. The menu titles are only marked for
// translation here and have to go through CommandText before they are shown.
const std::vector<MenuLayout>& MenuBarLayout() {
    static const std::vector<MenuLayout> menus = {
        {QT_TRANSLATE_NOOP("lumeko::Commands", "ﾌｧｲﾙ(&F)"),
         {kCmdOpen, kCmdClipboard, kCmdClipboardAdd, kSeparator, kCmdLoadStyle, kCmdSaveStyle, kSeparator,
          kRecentItems, kCmdExit}},
        {QT_TRANSLATE_NOOP("lumeko::Commands", "ｽﾀｲﾙ(&S)"),
         {kCmdLayout, kSeparator, kCmdFont, kCmdHeader, kCmdFilter, kCmdPrinterSetup}},
        {QT_TRANSLATE_NOOP("lumeko::Commands", "印刷(&P)"), {kCmdEdit, kSeparator, kCmdPrint}},
        {QT_TRANSLATE_NOOP("lumeko::Commands", "ｵﾌﾟｼｮﾝ(&O)"), {kCmdStartup, kCmdOptions, kCmdToolbar}},
        {QT_TRANSLATE_NOOP("lumeko::Commands", "ﾍﾙﾌﾟ(&H)"),
         {kCmdHelpContents, kCmdHelpSearch, kCmdSupport, kSeparator, kCmdAbout}},
    };
    return menus;
}

// Holds command numbers alone, without separators. Each has a menu text in the registry, so
// MenuItemText gives a label for all of them.
const std::vector<int>& ContextMenuLayout() {
    static const std::vector<int> entries = {kCmdLayout, kCmdFont, kCmdHeader, kCmdFilter,
                                             kCmdPrinterSetup, kCmdEdit, kCmdPrint};
    return entries;
}

// Every command here has a picture and a flag in its record, and the pictures run from 0 to 18 in
// just this order. Some buttons share a flag: the two zoom commands use Zoom and the four paging
// commands use Page, so such a flag speaks for the whole set.
const std::vector<int>& ToolbarLayout() {
    static const std::vector<int> entries = {
        kSeparator, kCmdZoomIn, kCmdZoomOut,
        kSeparator, kCmdOpen, kCmdClipboard, kCmdClipboardAdd, kCmdLoadStyle, kCmdSaveStyle,
        kSeparator, kCmdLayout, kCmdFont, kCmdHeader, kCmdFilter, kCmdPrinterSetup,
        kSeparator, kCmdEdit, kCmdPrint,
        kSeparator, kCmdHelpContents,
        kSeparator, kCmdFivePagesBack, kCmdPreviousPage, kCmdNextPage, kCmdFivePagesOn,
    };
    return entries;
}

// Records may leave their texts null, and the test turns that into an empty string. The lookup
// finds a translation only under the context the text was marked with, so kCommandsContext has to
// agree with the context written in the QT_TRANSLATE_NOOP marks.
QString CommandText(const char* text) {
    if (!text) return QString();
    return QCoreApplication::translate(kCommandsContext, text);
}

// Reads the untranslated menu text, so a translation cannot change which keys work. The menu's key
// comes first and the extra ones follow; MenuItemText relies on that order. kCmdOpen gives
// "Ctrl+O"; kCmdZoomIn, which has no menu text, gives "Ctrl++" and "Ctrl+=".
std::vector<std::string> CommandKeys(const CommandRecord& record) {
    std::vector<std::string> keys;
    if (record.menuText)
        if (const char* tab = std::strchr(record.menuText, '\t')) keys.emplace_back(tab + 1);
    // Slots of the record's key list that hold no key are null and are passed over.
    for (const char* key : record.keys)
        if (key) keys.emplace_back(key);
    return keys;
}

QString MenuItemText(const CommandRecord& record) {
    // The key shown is the record's, whatever a translation writes after its tab.
    QString text = CommandText(record.menuText);
    // Cuts off whatever key the translation carries, so that the record's own key can be put in
    // its place.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) text.truncate(tab);
    const std::vector<std::string> keys = CommandKeys(record);
    // A tab in the untranslated text means that CommandKeys has put that key first, so front() is
    // valid here. Keys listed only in the record's `keys` are not shown in the menu.
    if (record.menuText && std::strchr(record.menuText, '\t'))
        text += QLatin1Char('\t') + QString::fromStdString(keys.front());
    return text;
}

// Works in a fixed order: key, mnemonic in parentheses, remaining ampersands, ellipsis, blanks.
// "ファイル選択(&O)...\tCtrl+O" loses its key, then "(&O)", then the dots, and leaves "ファイル選択".
QString PlainText(const QString& menuText) {
    QString text = menuText;
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // Must come first: with the key still there the text would not end in its dots, and the
    // ellipsis tests below would not match.
    if (tab >= 0) text.truncate(tab);
    // A mnemonic of its own in parentheses, as Japanese menus write it, goes whole.
    static const QRegularExpression own(QStringLiteral("\\(&[^&)]\\)"));
    // If this were left to the loop below, only the ampersand would go and "(O)" would stay in the
    // name.
    text.remove(own);
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" stands for a real ampersand and gives one; a single "&" is dropped and the
        // character after it kept, so "&File" gives "File" and "A&&B" gives "A&B". A lone "&" at
        // the end disappears.
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) plain += QLatin1Char('&');
            ++i;
            if (i < text.size() && text[i] != QLatin1Char('&')) plain += text[i];
            continue;
        }
        plain += text[i];
    }
    // A translation may write the ellipsis as three dots or as the single character U+2026, so
    // both are tried. Trimming comes last to take away a blank that stood before it.
    if (plain.endsWith(QStringLiteral("..."))) plain.chop(3);
    if (plain.endsWith(QChar(0x2026))) plain.chop(1);
    return plain.trimmed();
}

// Returns the character as written, without changing its case, or an empty string when there is no
// mnemonic. The loop stops one short of the end because a mnemonic needs a character after its
// ampersand.
QString Mnemonic(const QString& menuText) {
    for (qsizetype i = 0; i + 1 < menuText.size(); ++i) {
        if (menuText[i] != QLatin1Char('&')) continue;
        if (menuText[i + 1] == QLatin1Char('&')) {
            // Together with the loop's own step this passes both ampersands. Otherwise the second
            // one of "A&&B" would be taken for a mark and B for the mnemonic.
            ++i;
            continue;
        }
        return QString(menuText[i + 1]);
    }
    return QString();
}

// The result is empty both for an unknown number and for a record without a tool tip, such as
// kCmdZoomOut.
QString ToolTipText(int command) {
    const CommandRecord* record = FindCommand(command);
    return record ? CommandText(record->toolTip) : QString();
}

// The order of choice matters: the tool tip is already a short name, accessibleName fills in where
// there is none, and the menu text is the last resort and has to be cleaned first. kCmdAbout thus
// gives "バージョン情報". A record with none of the three, such as kCmdFirstPage, gives an empty string.
QString AccessibleCommandName(const CommandRecord& record) {
    if (record.toolTip) return CommandText(record.toolTip);
    if (record.accessibleName) return CommandText(record.accessibleName);
    return PlainText(CommandText(record.menuText));
}

QString AccessibleCommandDescription(const CommandRecord& record) {
    // Prefers the menu text, which can say more than the tool tip: kCmdHelpContents is "目次" in the
    // menu and "ヘルプ" as a tip.
    QString description = record.menuText ? PlainText(CommandText(record.menuText)) : AccessibleCommandName(record);
    QStringList keys;
    for (const std::string& key : CommandKeys(record))
        keys << QKeySequence(QString::fromStdString(key)).toString(QKeySequence::NativeText);
    // Untranslated, kCmdOpen gives "ファイル選択 (Ctrl+O)". The keys are stored in Qt's portable
    // spelling and written here in the platform's own, so the text in the parentheses can differ
    // between desktops.
    if (!keys.isEmpty()) description += QStringLiteral(" (") + keys.join(QStringLiteral(", ")) + QLatin1Char(')');
    return description;
}

namespace {

// A key as the help writes it: the arrows as arrows, the page keys by their full names.
QString HelpKeyName(const std::string& key) {
    // Compared with the whole key, so the names on the left must be spelled as in the records; a
    // combination such as "Ctrl+Down" would come out unchanged.
    static const std::pair<const char*, const char*> names[] = {
        {"Down", "↓"}, {"Up", "↑"}, {"Left", "←"}, {"Right", "→"}, {"PgDown", "PageDown"}, {"PgUp", "PageUp"},
    };
    for (const auto& [portable, shown] : names)
        if (key == portable) return QString::fromUtf8(shown);
    return QString::fromStdString(key);
}

}  // namespace

// Empty for an unknown number and also for a command without keys, such as kCmdAbout. With "/" as
// the joiner kCmdNextPage gives "↓/→", in the order of its record.
QString HelpKeyText(int command, const QString& joiner) {
    const CommandRecord* record = FindCommand(command);
    if (!record) return QString();
    QStringList keys;
    for (const std::string& key : CommandKeys(*record)) keys << HelpKeyName(key);
    return keys.join(joiner);
}

// Builds a new string from the stretches between placeholders and leaves `html` as it is, so the
// match positions stay valid throughout. The numbers in the help pages are the values of the
// command constants, so renumbering a command means changing the pages too.
QString ExpandHelpKeys(QString html) {
    // "{key:N}" is every key of command N, "{key:N:i}" its i-th one.
    static const QRegularExpression placeholder(QStringLiteral("\\{key:(\\d+)(?::(\\d))?\\}"));
    QString out;
    qsizetype from = 0;
    for (auto it = placeholder.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += html.mid(from, m.capturedStart() - from);
        const int command = m.captured(1).toInt();
        // The second group is empty when the placeholder names no index, which asks for all keys
        // of the command.
        if (m.captured(2).isEmpty()) {
            out += HelpKeyText(command, QString::fromUtf8("／"));
        } else {
            const int which = m.captured(2).toInt();
            const CommandRecord* record = FindCommand(command);
            const std::vector<std::string> keys = record ? CommandKeys(*record) : std::vector<std::string>{};
            // The index counts from 1: for kCmdZoomIn, 1 gives "Ctrl++" and 2 gives "Ctrl+=". With
            // 0, an index past the last key or an unknown command nothing is written, but the
            // placeholder still goes.
            if (which >= 1 && which <= int(keys.size())) out += HelpKeyName(keys[size_t(which - 1)]);
        }
        from = m.capturedEnd();
    }
    // The rest after the last placeholder; with no placeholder at all `from` is still 0 and this
    // copies the whole text.
    out += html.mid(from);
    return out;
}

// Gives one row for each key, so kCmdZoomIn has two rows and a command without keys has none.
// Repeats are not looked for here: a new key has to be compared with those already in the
// registry, or two commands would claim it.
std::vector<Accelerator> AcceleratorTable() {
    std::vector<Accelerator> table;
    // CommandKeys returns a fresh vector that lives as long as the inner loop, so moving its
    // strings out leaves the records untouched.
    for (const CommandRecord& record : CommandRegistry())
        for (std::string& key : CommandKeys(record)) table.push_back({std::move(key), record.number});
    return table;
}

}  // namespace lumeko
