// The toolbar offscreen: which buttons show for the flags, in which order with which
// separators, their tool tips, pictures and commands.
#include <string>

#include <QAction>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/toolbar.h"
#include "job/context.h"

namespace lumeko {
namespace {

// The visible entries: "|" for a separator, the command number for a button.
std::string Shown(const LumekoToolBar& toolbar) {
    std::string out;
    for (QAction* action : toolbar.Actions()) {
        if (!action->isVisible()) continue;
        if (!out.empty()) out += ' ';
        // Object names are "c" plus the command, so dropping the first character turns "c4022"
        // into "4022".
        out += action->isSeparator() ? std::string("|") : action->objectName().mid(1).toStdString();
    }
    return out;
}

// These 15 flags are the ones the toolbar table refers to, so one call switches all 19 buttons.
// The toolbar itself does not change until Rebuild is called.
void SetAll(ToolBarFlags& f, int32_t v) {
    for (int32_t ToolBarFlags::*flag :
         {&ToolBarFlags::FileOpen, &ToolBarFlags::ClipBoard, &ToolBarFlags::ClipBoardAdd,
          &ToolBarFlags::StyleLoad, &ToolBarFlags::StyleSave, &ToolBarFlags::Layout,
          &ToolBarFlags::Font, &ToolBarFlags::Header, &ToolBarFlags::Filter, &ToolBarFlags::Setup,
          &ToolBarFlags::Edit, &ToolBarFlags::Print, &ToolBarFlags::Help, &ToolBarFlags::Zoom,
          &ToolBarFlags::Page})
        f.*flag = v;
}

TEST(ToolbarTest, FlagsDecideTheButtonsAndSeparatorsStay) {
    Context context;
    QMainWindow window;
    std::vector<int> sent;
    // The callback records into a local by reference, so sent is declared before the toolbar and
    // outlives it.
    LumekoToolBar toolbar(&window, context, [&](int command) { sent.push_back(command); });
    window.show();
    EXPECT_EQ(toolbar.Actions().size(), 25u);
    // These are the flags of a default Context. The two separators in a row stand on either side
    // of the hidden help button, 24.
    EXPECT_EQ(Shown(toolbar), "| 29 30 | 8 21 22 | 400 | 700 | | 4024 4023 4021 4022");

    SetAll(context.options.ToolBar, 1);
    toolbar.Rebuild();
    EXPECT_EQ(Shown(toolbar), "| 29 30 | 8 4 36 21 22 | 400 601 500 28 17 | 7 700 | 24 | 4024 4023 4021 4022");

    SetAll(context.options.ToolBar, 0);
    toolbar.Rebuild();
    // With every button hidden, the table's six separators are left: 19 buttons and 6 separators
    // make the 25 actions counted above.
    EXPECT_EQ(Shown(toolbar), "| | | | | |");

    context.options.ToolBar.Page = 1;
    toolbar.Rebuild();
    EXPECT_EQ(Shown(toolbar), "| | | | | | 4024 4023 4021 4022");
    // Triggered against the table order, last button first, so the recorded list shows that each
    // action sends its own number and in the order of the clicks.
    toolbar.Action(4022)->trigger();
    toolbar.Action(4024)->trigger();
    EXPECT_EQ(sent, (std::vector<int>{4022, 4024}));
}

TEST(ToolbarTest, ToolTipsPicturesAndSizes) {
    Context context;
    // Set before the toolbar is built, because the constructor already applies the flags; no
    // Rebuild is needed here.
    SetAll(context.options.ToolBar, 1);
    QMainWindow window;
    LumekoToolBar toolbar(&window, context, [](int) {});
    window.show();
    struct Tip {
        int command;
        const char* text;
    } tips[] = {{29, "ズームイン"}, {30, ""}, {700, "印刷実行"}, {500, "ヘッダ･フッタ"},
                {4024, "－５ページ"}, {4022, "＋５ページ"}};
    for (const Tip& tip : tips) {
        QAction* action = toolbar.Action(tip.command);
        // An assertion rather than an expectation, since the next lines dereference the action.
        ASSERT_NE(action, nullptr) << tip.command;
        EXPECT_EQ(action->toolTip(), QString::fromUtf8(tip.text)) << tip.command;
        EXPECT_TRUE(action->text().isEmpty()) << tip.command;  // pictures only, no labels
    }
    for (const ToolbarEntry& entry : ToolbarEntries()) {
        if (entry.command == 0) continue;
        QAction* action = toolbar.Action(entry.command);
        EXPECT_FALSE(action->icon().isNull()) << entry.command;
        QWidget* button = toolbar.Widget()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(24, 24)) << entry.command;
        // The bundled picture of every button exists at 1x and 2x.
        QIcon bundled = BundledToolbarIcon(entry.image);
        EXPECT_EQ(bundled.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16)) << entry.command;
        // The requested size is in logical pixels and the pixmap's size in device pixels, so 16 x
        // 16 at ratio 2 must give 32 x 32, which is the twin image.
        EXPECT_EQ(bundled.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32)) << entry.command;
    }
}

TEST(ToolbarTest, ZoomButtonsAtTheLimits) {
    Context context;
    QMainWindow window;
    // Both limits and one value between them: at 1 only zoom in is enabled, at 2 both are, at 8
    // only zoom out.
    for (int scale : {1, 2, 8}) {
        // Has to precede the toolbar, whose constructor sets the zoom buttons from the scale.
        context.app.ScaleNumber = scale;
        LumekoToolBar toolbar(&window, context, [](int) {});
        EXPECT_EQ(toolbar.Action(29)->isEnabled(), scale < 8) << scale;
        EXPECT_EQ(toolbar.Action(30)->isEnabled(), scale > 1) << scale;
        // Shown again by the Toolbar dialog, both are enabled whatever the zoom.
        toolbar.Rebuild();
        // Rebuild enables every button it shows and does not call UpdateStates, so the limit
        // checked above no longer holds.
        EXPECT_TRUE(toolbar.Action(29)->isEnabled());
        EXPECT_TRUE(toolbar.Action(30)->isEnabled());
        // Hidden buttons keep their state.
        context.options.ToolBar.Zoom = 0;
        toolbar.Rebuild();
        EXPECT_FALSE(toolbar.Action(29)->isVisible());
        // The context is shared by all passes, so the flag is switched back on for the toolbar
        // that the next pass builds.
        context.options.ToolBar.Zoom = 1;
    }
}

}  // namespace
}  // namespace lumeko
