// The start-up options, the other options (external editor, number of styles, automatic window
// size) and the about box. The option dialogs write the options to the store on OK only.
#include <array>

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QCollator>
#include <QDialog>
#include <QApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>

#include "decor/macros.h"
#include "dialogs/accessible_names.h"
#include "dialogs/dialog_host.h"
#include "dialogs/dialogs.h"
#include "dialogs/field_text.h"
#include "dialogs/option_text.h"
#include "job/context.h"
#include "platform/codec.h"
#include "platform/ui.h"
#include "settings/store.h"
#include "ui_AboutBox.h"
#include "ui_Options.h"
#include "ui_Startup.h"

namespace lumeko {

namespace {

constexpr int kStartupHelpTopic = 987;
constexpr int kOptionsHelpTopic = 991;
// The store reads the editor command back up to 4096 bytes.
constexpr int kEditorBytes = 4095;

// A program (an executable file that is no folder) as the editor chooser shows it.
bool IsProgram(const QFileInfo& info) { return info.isFile() && info.isExecutable(); }

// The chooser's pictures: the desktop's own, and for a program the program picture.
class ProgramIcons final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        if (!IsProgram(info)) return QFileIconProvider::icon(info);
        return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                                QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    }
    QString type(const QFileInfo& info) const override {
        return IsProgram(info) ? QCoreApplication::translate("lumeko::Dialogs", "プログラム") : QFileIconProvider::type(info);
    }
};

// Folders first, then programs, then the other files, each by name as the desktop sorts.
class ProgramsFirst final : public QSortFilterProxyModel {
public:
    explicit ProgramsFirst(QObject* parent) : QSortFilterProxyModel(parent) {
        names_.setCaseSensitivity(Qt::CaseInsensitive);
        names_.setNumericMode(true);
    }

protected:
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || a.column() != 0) return QSortFilterProxyModel::lessThan(a, b);
        auto rank = [](const QFileInfo& f) { return f.isDir() ? 0 : IsProgram(f) ? 1 : 2; };
        const QFileInfo fa = files->fileInfo(a), fb = files->fileInfo(b);
        if (rank(fa) != rank(fb)) return rank(fa) < rank(fb);
        return names_.compare(fa.fileName(), fb.fileName()) < 0;
    }

private:
    QCollator names_;
};

class StartupDialog final : public QDialog {
public:
    StartupDialog(DialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {
        ui_.setupUi(this);
        const ProgramOptions& options = host_.context().options;
        for (const Box& b : Boxes()) b.box->setChecked(options.*b.value != 0);
        AddLanguageChoice(options.Language);
        NameControlsForAccessibility(this);
        connect(ui_.okButton, &QPushButton::clicked, this, [this] { Accept(); });
        connect(ui_.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
        connect(ui_.helpButton, &QPushButton::clicked, this, [this] { host_.ShowHelp(kStartupHelpTopic); });
    }

private:
    struct Box {
        QCheckBox* box;
        int32_t ProgramOptions::*value;
    };
    std::array<Box, 5> Boxes() const {
        return {{{ui_.iconStart, &ProgramOptions::IconStart},
                 {ui_.clipStart, &ProgramOptions::ClipStart},
                 {ui_.styleSelect, &ProgramOptions::StyleSelect},
                 {ui_.dropPrint, &ProgramOptions::DropPrint},
                 {ui_.quickMode, &ProgramOptions::QuickMode}}};
    }

    // The UI's language (the Language option, used from the next start): the locale's, or one
    // forced. Below the check boxes, as control 914.
    void AddLanguageChoice(int32_t language) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QCoreApplication::translate("lumeko::Dialogs", "表示言語(&L)："), this);
        language_ = new QComboBox(this);
        language_->setObjectName(QStringLiteral("uiLanguage"));
        language_->setProperty(kControlId, 914);
        // Each language by its own name, so that whoever reads neither finds their own.
        language_->addItems({QCoreApplication::translate("lumeko::Dialogs", "ロケールに従う"),
                             QStringLiteral("日本語"), QStringLiteral("English")});
        language_->setCurrentIndex(language >= 0 && language < language_->count() ? language : 0);
        label->setBuddy(language_);
        row->addWidget(label);
        row->addWidget(language_, 1);
        ui_.optionLayout->insertLayout(ui_.optionLayout->count() - 1, row);
    }

    void Accept() {
        ProgramOptions& options = host_.context().options;
        for (const Box& b : Boxes()) options.*b.value = b.box->isChecked() ? 1 : 0;
        options.Language = language_->currentIndex();
        host_.SaveOptions(true);
        accept();
    }

    DialogHost& host_;
    ::Ui::Startup ui_;
    QComboBox* language_ = nullptr;
};

class OptionsDialog final : public QDialog {
public:
    OptionsDialog(DialogHost& host, QWidget* parent) : QDialog(parent), host_(host) {
        ui_.setupUi(this);
        NameControlsForAccessibility(this);
        const ProgramOptions& options = host_.context().options;
        ui_.editor->setText(QString::fromStdString(options.Editor));
        ui_.maxStyleNumber->setText(Unsigned(options.MaxStyleNumber));
        ui_.autoResize->setChecked(options.AutoResize != 0);
        connect(ui_.browseEditor, &QPushButton::clicked, this, [this] { Browse(); });
        connect(ui_.okButton, &QPushButton::clicked, this, [this] { Accept(); });
        connect(ui_.cancelButton, &QPushButton::clicked, this, &QDialog::reject);
        connect(ui_.helpButton, &QPushButton::clicked, this, [this] { host_.ShowHelp(kOptionsHelpTopic); });
    }

private:
    // The file chooser starts in the folder of the program the command names now; a command
    // without a folder (the default "xdg-open") leaves it in its own default folder.
    void Browse() {
        const std::string program = FirstCommandWord(ui_.editor->text().toStdString());
        const QString folder = QString::fromStdString(FolderPart(program));
        ProgramIcons icons;
        QFileDialog chooser(this, QCoreApplication::translate("lumeko::Dialogs", "起動エディタの登録"), folder);
        chooser.setObjectName("editorChooser");
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
        // Programs here carry no extension, and a permission filter of the dialog's model hides
        // what it does not name (every readable entry): every folder and file is listed, the
        // programs marked and put first after the folders.
        chooser.setNameFilter(QCoreApplication::translate("lumeko::Dialogs", "すべてのﾌｧｲﾙ (*)"));
        chooser.setIconProvider(&icons);
        chooser.setProxyModel(new ProgramsFirst(&chooser));
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
        ui_.editor->setText(QString::fromStdString(QuoteCommandWord(chooser.selectedFiles().first().toStdString())));
    }

    void Accept() {
        ProgramOptions& options = host_.context().options;
        const int32_t styles = ReadUnsignedField(ui_.maxStyleNumber->text());
        if (styles > kMaxStyleCount) {
            // Each slot is a row of the style lists: the count stays within what they can show.
            ShowError(UiOf(host_.context()),
                      Utf8ToCp932(FillIn(UiText("lumeko::Dialogs", "スタイル数は %1 までです。"), {std::to_string(kMaxStyleCount)})));
            ui_.maxStyleNumber->setText(Unsigned(kMaxStyleCount));
            ui_.maxStyleNumber->setFocus();
            ui_.maxStyleNumber->selectAll();
            return;
        }
        options.Editor = Utf8Cut(ui_.editor->text(), kEditorBytes);
        options.MaxStyleNumber = styles;
        options.AutoResize = ui_.autoResize->isChecked() ? 1 : 0;
        host_.SaveOptions(false);
        accept();
    }

    DialogHost& host_;
    ::Ui::Options ui_;
};

class AboutDialog final : public QDialog {
public:
    explicit AboutDialog(QWidget* parent) : QDialog(parent) {
        ui_.setupUi(this);
        NameControlsForAccessibility(this);
        // The build's one version, the one `lumeko --version` gives.
        ui_.versionText->setText(QCoreApplication::translate("lumeko::Dialogs", "Version %1").arg(QStringLiteral(LUMEKO_VERSION)));
        connect(ui_.okButton, &QPushButton::clicked, this, &QDialog::accept);
    }
    // Esc closes the box as OK does.
    void reject() override { accept(); }

private:
    ::Ui::AboutBox ui_;
};

}  // namespace

int RunStartupDialog(DialogHost& host) {
    // The window may be null, in which case the dialog simply has no parent.
    StartupDialog dialog(host, host.window());
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int RunOptionsDialog(DialogHost& host) {
    OptionsDialog dialog(host, host.window());
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

int RunAboutDialog(DialogHost& host) {
    AboutDialog dialog(host.window());
    dialog.exec();
    return 1;
}

}  // namespace lumeko
