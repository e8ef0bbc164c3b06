// The "Toolbar" dialog: one check box per toolbar flag; OK writes the flags and the options.
// The shell then shows and hides the buttons (its toolbar's Rebuild).
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "job/context.h"
#include "settings/store.h"
#include "ui_Toolbar.h"

namespace lumeko {
namespace {

// One table of control numbers and pointers to ToolBarFlags members drives both the fill before
// the dialog runs and the write-back after OK, so the two directions cannot drift apart. The
// options stay untouched while the dialog is open.
constexpr int kToolbarHelpTopic = 988;

struct FlagBox {
    int control;
    int32_t ToolBarFlags::*flag;
};

// In the order OK reads them.
constexpr FlagBox kBoxes[] = {
    {1032, &ToolBarFlags::FileOpen}, {1036, &ToolBarFlags::ClipBoard},
    {1099, &ToolBarFlags::ClipBoardAdd}, {1038, &ToolBarFlags::StyleLoad},
    {1034, &ToolBarFlags::StyleSave}, {1046, &ToolBarFlags::Layout},
    {1043, &ToolBarFlags::Font}, {1041, &ToolBarFlags::Header},
    {1060, &ToolBarFlags::Filter}, {1048, &ToolBarFlags::Setup},
    {1052, &ToolBarFlags::Edit}, {1050, &ToolBarFlags::Print},
    {1058, &ToolBarFlags::Help}, {1062, &ToolBarFlags::Zoom},
    {1064, &ToolBarFlags::Page},
};

}  // namespace

int RunToolbarDialog(DialogHost& host) {
    Context& c = host.context();
    QDialog dialog(host.window());
    ::Ui::ToolbarDialog form;
    form.setupUi(&dialog);
    // Has to follow setupUi, which creates the controls.
    NameControlsForAccessibility(&dialog);
    // Any nonzero flag shows as checked but comes back as 1, so a flag of 5 is 1 after OK. A box
    // that Find does not return is skipped in both loops and its flag keeps its value.
    for (const FlagBox& box : kBoxes)
        if (QCheckBox* check = Find<QCheckBox>(&dialog, box.control))
            check->setChecked(c.options.ToolBar.*box.flag != 0);
    QObject::connect(form.okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(form.cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    // Capturing host by reference holds because the dialog, and this connection with it, is gone
    // when the function returns.
    QObject::connect(form.helpButton, &QPushButton::clicked, &dialog, [&host] { host.ShowHelp(kToolbarHelpTopic); });
    if (dialog.exec() != QDialog::Accepted) return 0;
    for (const FlagBox& box : kBoxes)
        if (QCheckBox* check = Find<QCheckBox>(&dialog, box.control))
            c.options.ToolBar.*box.flag = check->isChecked() ? 1 : 0;
    // Comes after the loop so that the new flags are what gets stored.
    host.SaveOptions(false);
    return 1;
}

}  // namespace lumeko
