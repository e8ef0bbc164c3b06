// The style-load and style-save dialogs over the style catalogue.
#include "dialogs/style_dialogs.h"

#include <QListWidget>
#include <QPushButton>

#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "job/context.h"
#include "settings/store.h"
#include "ui_LoadStyle.h"
#include "ui_SaveStyle.h"

namespace lumeko {
namespace {

// Loads a style slot into the working style, or saves the working style into a slot, through two
// dialogs that share one list layout. Both constructors fill the list and select the current style
// before connecting signals; from then on a row change updates chosen_, and loading, saving and
// moving act on chosen_ through a StyleCatalogue built from the host. The Run functions show a
// dialog modally and refresh the window title whatever the outcome.
constexpr int kLoadStyleHelpTopic = 990;
constexpr int kSaveStyleHelpTopic = 989;

StyleCatalogue CatalogueOf(DialogHost& host) {
    Context& c = host.context();
    return StyleCatalogue{host.store(), c.style, c.app, c.options, host.loadHooks(), UiOf(c)};
}

// Every slot's stored name, in slot order: the row of an entry is its slot number.
void FillStyleList(QListWidget* list, DialogHost& host) {
    // Clearing and refilling can change the current row; unblocked, that could reach the row
    // handler and overwrite chosen_ before SelectRow uses it.
    const QSignalBlocker block(list);
    list->clear();
    const int count = host.context().options.MaxStyleNumber;
    // Only the slots the store holds are read; every other one has its default name.
    const std::vector<int> stored = StoredStyleSlots(host.store(), count);
    // A merge walk that relies on ascending slot numbers. With stored slots {2, 7} and a count of
    // 8, slots 0 and 1 get default names, 2 is read, 3 to 6 get defaults and 7 is read.
    auto next = stored.begin();
    for (int slot = 0; slot < count; ++slot) {
        if (next != stored.end() && *next == slot) {
            ++next;
            list->addItem(QString::fromStdString(ReadStyleSummaryText(host.store(), slot).name));
        } else {
            list->addItem(QString::fromStdString(StyleKeyName(slot)));
        }
    }
}

// Moves the highlight without running the row handlers. A row outside the list, such as 7 among 5
// slots, leaves the current row as it is.
void SelectRow(QListWidget* list, int row) {
    const QSignalBlocker block(list);
    if (row >= 0 && row < list->count()) list->setCurrentRow(row);
}

}  // namespace

// ---- LoadStyle ----------------------------------------------------------------------------

LoadStyleDialog::LoadStyleDialog(DialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<::Ui::LoadStyle>()) {
    ui_->setupUi(this);
    NameControlsForAccessibility(this);
    FillStyleList(ui_->styleList, host_);
    chosen_ = host_.context().app.CurrentStyle;
    // Read from the store, not the working copy, so unsaved edits do not show here.
    const StyleSummaryText summary = ReadStyleSummaryText(host_.store(), chosen_);
    ui_->styleName->setText(QString::fromStdString(summary.name));
    ui_->filePatterns->setText(QString::fromStdString(summary.patterns));
    SelectRow(ui_->styleList, chosen_);
    ui_->styleList->setFocus();

    // Row -1 means no current item, and ShowSlot dereferences the item of its row.
    connect(ui_->styleList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) ShowSlot(row);
    });
    connect(ui_->styleList, &QListWidget::itemDoubleClicked, this, [this] { Load(); });
    connect(ui_->okButton, &QPushButton::clicked, this, [this] { Load(); });
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->helpButton, &QPushButton::clicked, this, [this] { host_.ShowHelp(kLoadStyleHelpTopic); });
    resize(sizeHint());
}

// Defined here because the header only declares ::Ui::LoadStyle, and unique_ptr needs the complete
// type to delete it.
LoadStyleDialog::~LoadStyleDialog() = default;

void LoadStyleDialog::ShowSlot(int row) {
    chosen_ = row;
    ui_->styleName->setText(ui_->styleList->item(row)->text());
    ui_->filePatterns->setText(QString::fromStdString(ReadStyleSummaryText(host_.store(), row).patterns));
}

void LoadStyleDialog::Load() {
    StyleCatalogue catalogue = CatalogueOf(host_);
    LoadChosenStyle(catalogue, chosen_);
    accept();
}

// ---- SaveStyle ----------------------------------------------------------------------------

SaveStyleDialog::SaveStyleDialog(DialogHost& host, QWidget* parent)
    : QDialog(parent), host_(host), ui_(std::make_unique<::Ui::SaveStyle>()) {
    ui_->setupUi(this);
    NameControlsForAccessibility(this);
    // The fields start from the working copy, unsaved edits included, because that is what Save()
    // will store.
    const StyleValues& work = host_.context().style.work;
    ui_->styleName->setText(QString::fromStdString(FullText(work, &StyleValues::StyleName)));
    ui_->filePatterns->setText(QString::fromStdString(FullText(work, &StyleValues::Extension)));
    chosen_ = host_.context().app.CurrentStyle;
    FillList();

    // Only the target slot changes; the two fields keep what the user typed.
    connect(ui_->styleList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) chosen_ = row;
    });
    connect(ui_->styleList, &QListWidget::itemDoubleClicked, this, [this] { Save(); });
    connect(ui_->saveButton, &QPushButton::clicked, this, [this] { Save(); });
    connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->helpButton, &QPushButton::clicked, this, [this] { host_.ShowHelp(kSaveStyleHelpTopic); });
    connect(ui_->moveUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(ui_->moveDown, &QPushButton::clicked, this, [this] { Move(+1); });
    resize(sizeHint());
}

SaveStyleDialog::~SaveStyleDialog() = default;

void SaveStyleDialog::FillList() {
    FillStyleList(ui_->styleList, host_);
    SelectRow(ui_->styleList, chosen_);
}

void SaveStyleDialog::Save() {
    StyleCatalogue catalogue = CatalogueOf(host_);
    switch (AskOverwriteStyle(catalogue, chosen_)) {
    case Answer::Yes: {
        // The full texts go into the working copy; the catalogue then sets the same CP932
        // fields, which they still give.
        StyleValues& work = host_.context().style.work;
        // Both fields must be set before the next step reads them back, since a long text may come
        // back shorter.
        SetFullText(work, &StyleValues::StyleName, ui_->styleName->text().toStdString());
        SetFullText(work, &StyleValues::Extension, ui_->filePatterns->text().toStdString());
        // Own copies, because SaveChosenStyle writes the very fields these are read from.
        const std::string name(FixedText(work.StyleName)), patterns(FixedText(work.Extension));
        SaveChosenStyle(catalogue, chosen_, name, patterns);
        saved_ = true;
        accept();
        break;
    }
    case Answer::No:
        break;  // another slot may be chosen
    default:
        reject();
        break;
    }
}

void SaveStyleDialog::Move(int delta) {
    StyleCatalogue catalogue = CatalogueOf(host_);
    const int before = chosen_;
    // The result is the slot the style now occupies: moving up from 4 gives 3. An unchanged number
    // means nothing was exchanged.
    chosen_ = delta < 0 ? MoveStyleUp(catalogue, chosen_) : MoveStyleDown(catalogue, chosen_);
    if (chosen_ == before) return;  // at the end of the list: only the beep
    FillList();
    // The current style may have changed slots; the title names it as before.
    host_.UpdateTitle();
}

// ---- Entry points -------------------------------------------------------------------------

int RunLoadStyleDialog(DialogHost& host) {
    LoadStyleDialog dialog(host, host.window());
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 0;
    host.UpdateTitle();
    return result;
}

int RunSaveStyleDialog(DialogHost& host) {
    SaveStyleDialog dialog(host, host.window());
    dialog.exec();
    host.UpdateTitle();
    // Saved() is set only after a Yes, so closing the dialog gives 0 even if styles were moved.
    return dialog.Saved() ? 1 : 0;
}

}  // namespace lumeko
