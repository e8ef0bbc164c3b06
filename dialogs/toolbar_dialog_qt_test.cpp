// The "Toolbar" dialog: its boxes show the flags, OK writes them and the options, Cancel and
// the close box change nothing, help opens its topic.
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "dialogs/dialogs.h"
#include "testsupport/modal_script.h"
#include "testsupport/test_dialog_host.h"

namespace lumeko {
namespace {

using test::Control;
using test::OnNextDialog;
using test::TestDialogHost;

constexpr int kBoxes[] = {1032, 1036, 1099, 1038, 1034, 1046, 1043, 1041, 1060, 1048, 1052, 1050, 1058, 1062, 1064};

TEST(ToolbarDialogTest, BoxesShowTheFlagsAndOkWritesThem) {
    TestDialogHost host;
    Context& c = host.context();
    OnNextDialog([&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("ツールバーの設定"));
        // The defaults: open, load, save, layout, print, zoom and pages.
        std::vector<int> checked;
        for (int box : kBoxes)
            if (Control<QCheckBox>(dialog, box)->isChecked()) checked.push_back(box);
        EXPECT_EQ(checked, (std::vector<int>{1032, 1038, 1034, 1046, 1050, 1062, 1064}));
        Control<QCheckBox>(dialog, 1064)->click();  // pages off
        Control<QCheckBox>(dialog, 1058)->click();  // help on
        Control<QPushButton>(dialog, 9)->click();
        Control<QPushButton>(dialog, 1)->click();
    });
    EXPECT_EQ(RunToolbarDialog(host), 1);
    EXPECT_EQ(c.options.ToolBar.Page, 0);
    EXPECT_EQ(c.options.ToolBar.Help, 1);
    EXPECT_EQ(c.options.ToolBar.Zoom, 1);
    EXPECT_EQ(host.helpTopics, (std::vector<int>{988}));
    // Written to the store.
    ProgramOptions stored;
    LoadOptions(host.store(), stored);
    EXPECT_EQ(stored.ToolBar.Page, 0);
    EXPECT_EQ(stored.ToolBar.Help, 1);
    EXPECT_EQ(stored.ToolBar.FileOpen, 1);
}

TEST(ToolbarDialogTest, CancelChangesNothing) {
    TestDialogHost host;
    Context& c = host.context();
    OnNextDialog([&](QDialog* dialog) {
        for (int box : kBoxes) Control<QCheckBox>(dialog, box)->click();
        Control<QPushButton>(dialog, 2)->click();
    });
    EXPECT_EQ(RunToolbarDialog(host), 0);
    EXPECT_EQ(c.options.ToolBar.Page, 1);
    EXPECT_EQ(c.options.ToolBar.ClipBoard, 0);
    ProgramOptions stored;
    LoadOptions(host.store(), stored);
    EXPECT_EQ(stored.ToolBar.Page, 1);
    OnNextDialog([&](QDialog* dialog) {
        Control<QCheckBox>(dialog, 1032)->click();
        dialog->close();
    });
    EXPECT_EQ(RunToolbarDialog(host), 0);
    EXPECT_EQ(c.options.ToolBar.FileOpen, 1);
}

}  // namespace
}  // namespace lumeko
