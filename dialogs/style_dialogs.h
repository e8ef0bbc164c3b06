// The style-load and style-save dialogs: the list of style slots, loading one, saving the
// working style into one (after the overwrite question), and moving styles up and down.
#pragma once

#include <memory>

#include <QDialog>

#include "settings/catalogue.h"

class QListWidgetItem;

namespace Ui {
class LoadStyle;
class SaveStyle;
}  // namespace Ui

namespace lumeko {

class DialogHost;

// "LoadStyle" ("スタイル呼出"). OK makes the chosen slot the current and the default style
// and loads it from the store (so choosing the current slot drops its unsaved changes). The
// ask-to-save step is the command's, before the dialog opens.
class LoadStyleDialog : public QDialog {
    Q_OBJECT

public:
    LoadStyleDialog(DialogHost& host, QWidget* parent);
    ~LoadStyleDialog() override;

    int ChosenSlot() const { return chosen_; }

private:
    void ShowSlot(int row);
    void Load();

    DialogHost& host_;
    std::unique_ptr<::Ui::LoadStyle> ui_;
    int chosen_ = 0;
};

// "SaveStyle" ("スタイル保存"). "保存" asks whether to overwrite the chosen slot: Yes saves
// the working style there under the name and patterns of the two fields and closes, No
// keeps the dialog open, Cancel closes without saving. "上へ" and "下へ" exchange the chosen
// slot's style with its neighbour at once; the current and the default style number follow
// their styles and the working copy keeps its unsaved changes.
class SaveStyleDialog : public QDialog {
    Q_OBJECT

public:
    SaveStyleDialog(DialogHost& host, QWidget* parent);
    ~SaveStyleDialog() override;

    int ChosenSlot() const { return chosen_; }
    // Whether a save happened (the dialog then closed as accepted).
    bool Saved() const { return saved_; }

private:
    void FillList();
    void Save();
    void Move(int delta);

    DialogHost& host_;
    std::unique_ptr<::Ui::SaveStyle> ui_;
    int chosen_ = 0;
    bool saved_ = false;
};

}  // namespace lumeko
