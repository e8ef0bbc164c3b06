// Pictures of the style, printer-position and header dialogs, with the checks of
// dialog_shots.h. They belong to the DialogScreenshots suite, which the screenshot run under
// Xvfb repeats at scale 1 and 2.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

#include "testsupport/dialog_shots.h"
#include "dialogs/dialogs.h"
#include "dialogs/header_dialogs.h"

namespace lumeko::test {
namespace {

using shots::Shoot;

// A style with a Japanese name, so that the captions show one.
void NameStyles(TestDialogHost& host) {
    host.StoreStyle(1, "報告書", [](StyleValues& v) {
        SetFixedText(v.Extension, "*.txt;*.log");
        SetFixedText(v.HeaderForm, "%Y/%m/%d (%w)|%f|%p/%P");
    });
    host.StoreStyle(2, "プログラムリスト", [](StyleValues& v) { SetFixedText(v.FooterForm, "- %p -"); });
    StyleCatalogue catalogue = host.Catalogue();
    LoadChosenStyle(catalogue, 1);
}

TEST(DialogScreenshots, LoadStyle) {
    TestDialogHost host;
    NameStyles(host);
    Shoot("LoadStyle", RunLoadStyleDialog, host, [](QDialog* d) {
        EXPECT_EQ(Control<QLineEdit>(d, 802)->text(), QString::fromUtf8("報告書"));
    });
}

TEST(DialogScreenshots, SaveStyle) {
    TestDialogHost host;
    NameStyles(host);
    Shoot("SaveStyle", RunSaveStyleDialog, host);
}

TEST(DialogScreenshots, Injihosei) {
    TestDialogHost host;
    host.context().style.work.HoseiTopMargin = -3;
    Shoot("Injihosei", RunInjihoseiDialog, host);
}

TEST(DialogScreenshots, Header) {
    TestDialogHost host;
    NameStyles(host);
    host.context().style.work.HeaderPrint = 1;
    host.context().style.work.TextBorder = 1;
    Shoot("Header", RunHeaderDialog, host);
}

TEST(DialogScreenshots, HeaderWithTheFrameOff) {
    TestDialogHost host;
    Shoot("Header-frame-off", RunHeaderDialog, host, [](QDialog* d) {
        EXPECT_EQ(Control<QCheckBox>(d, 3005)->checkState(), Qt::PartiallyChecked);
    });
}

TEST(DialogScreenshots, SetHeader) {
    TestDialogHost host;
    NameStyles(host);
    host.context().style.work.HeaderKeisen = 1;
    Shoot("SetHeader", [](DialogHost& h) { return RunSetHeaderDialog(h, false); }, host);
}

TEST(DialogScreenshots, SetFooter) {
    TestDialogHost host;
    NameStyles(host);
    Shoot("SetFooter", [](DialogHost& h) { return RunSetHeaderDialog(h, true); }, host);
}

}  // namespace
}  // namespace lumeko::test
