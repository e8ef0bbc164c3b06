// The dialog tests' host: a DialogHost over a fresh context with its own settings store in a
// temporary folder, an in-memory printer service whose device contexts record, a Ui that
// answers from a script and keeps what it was asked, and counters of the shell follow-ups.
//
// How tests find controls: every control of a dialog template (resources/ui/*.ui) carries
// its number in the property "controlId" (and a name that says what it holds as its
// objectName): 802 is the name text of "LoadStyle", 1053 the "上へ" button of "SaveStyle". The
// standard buttons are 1 (OK), 2 (Cancel) and 9 (help). Labels that have no number of their
// own carry none. Control<QLineEdit>(dialog, 908) finds one; a missing control fails the test.
//
// The dialog tests run offscreen with the application font IPAPGothic 10 pt (the dialog
// font of the Windows templates, "ＭＳ Ｐゴシック" 10 pt, on this desktop), set by
// dialogs_test_main.cpp; screenshot tests run the same program under Xvfb.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include "dialogs/dialog_host.h"
#include "dialogs/field_text.h"
#include "dialogs/updown_arrows.h"
#include "job/passes.h"
#include "job/context.h"
#include "engine/geometry.h"
#include "platform/codec.h"
#include "platform/printers.h"
#include "testsupport/fake_printers.h"
#include "testsupport/test_support.h"
#include "settings/catalogue.h"
#include "settings/printer_setup.h"
#include "settings/store.h"

namespace lumeko::test {

// The recording Ui (every beep and message kept, answers from the queue `answers`, the default
// answer once it is empty) that also keeps each message's texts as UTF-8: `shown` has them as
// they came (CP932), `asked` as UTF-8.
class ScriptedUi final : public RecordingUi {
public:
    struct Asked {
        std::string text;     // UTF-8
        std::string caption;  // UTF-8
        MessageIcon icon;
        Buttons buttons;
    };

    Answer Message(std::string_view text, std::string_view caption, MessageIcon icon,
                   Buttons buttons, Answer defaultAnswer) override {
        asked.push_back({Cp932ToUtf8(text), Cp932ToUtf8(caption), icon, buttons});
        return RecordingUi::Message(text, caption, icon, buttons, defaultAnswer);
    }
    Answer Ask(std::string_view text, std::string_view caption, MessageIcon icon, Buttons buttons,
               Answer defaultAnswer, const std::vector<std::string>& labels) override {
        const Answer answer = Message(text, caption, icon, buttons, defaultAnswer);
        askedLabels.resize(asked.size());
        for (const std::string& label : labels) askedLabels.back().push_back(Cp932ToUtf8(label));
        return answer;
    }

    std::vector<Asked> asked;
    // The button labels of each question asked with them (UTF-8), by the index in `asked`.
    std::vector<std::vector<std::string>> askedLabels;
};

// The host. Construction loads the application state and the options from the empty store
// and loads the current style (slot 0) with the printer selection and font rebuild that the
// program runs at every load, on the fake printer service (only "PDF" at first; AddPrinter
// adds more).
class TestDialogHost final : public DialogHost {
public:
    TestDialogHost() : store_(dir_.Path(), ui), hooks_() {
        context_.printers = &printers;
        context_.ui = &ui;
        context_.device.ScreenDpiY = 96;
        LoadAppState(store_, context_.app, context_.options);
        ReadStartupDefaultPrinter(printerState, printers);
        hooks_.StartupDefaultPrinter = printerState.StartupDefaultPrinter;
        hooks_.SelectStylePrinter = [this](const std::string& keyName) {
            SelectStylePrinter(context_, &store_, keyName);
        };
        hooks_.RebuildStyleFonts = [this] { RebuildFonts(); };
        LoadStyle(store_, context_.app.CurrentStyle, context_.style, context_.app, hooks_);
    }

    Context& context() override { return context_; }
    SettingsStore& store() override { return store_; }
    const StyleLoadHooks& loadHooks() override { return hooks_; }
    QWidget* window() override { return nullptr; }
    void RefreshPreview() override { ++refreshes; }
    // Counts the document for real (page totals, body references) and clamps the page shown.
    void Recount() override {
        ++recounts;
        if (context_.shell.CurrentFile.empty()) return;
        CountDocument(context_);
        context_.shell.CurrentPage =
            std::clamp(context_.shell.CurrentPage, 1, std::max(1, context_.shell.PageCount));
    }
    void UpdateTitle() override {
        ++titleUpdates;
        title = StyleTitle(context_.style, context_.shell.CurrentFile);
    }
    void ShowHelp(int topic) override { helpTopics.push_back(topic); }
    int NotBuilt(std::string_view what) override {
        notBuilt.emplace_back(what);
        return 0;
    }
    void ShowPdfWritten(const std::string& path) override { pdfWritten.push_back(path); }
    // Counts the drafts committed to the working copy, and keeps the draft the preview shows.
    void Commit(const StyleValues& draft) override {
        ++commits;
        DialogHost::Commit(draft);
    }
    void ShowDraft(const StyleValues* draft) override { shownDraft = draft; }

    // A catalogue over this host's store, style and state.
    StyleCatalogue Catalogue() {
        return StyleCatalogue{store_, context_.style, context_.app, context_.options, hooks_, ui};
    }

    // Writes a document into the host's folder and makes it the current file.
    std::string OpenDocument(const std::string& name, std::string_view bytes) {
        context_.shell.CurrentFile = dir_.Write(name, bytes);
        return context_.shell.CurrentFile;
    }

    // A style stored in `slot` with the given name (UTF-8) and whatever `edit` sets, without
    // changing the current style's record.
    template <typename Edit>
    void StoreStyle(int slot, std::string_view nameUtf8, Edit edit) {
        Style scratch;
        AppState app = context_.app;
        StyleLoadHooks plain{hooks_.StartupDefaultPrinter, {}, {}, {}};
        LoadStyle(store_, slot, scratch, app, plain);
        SetFixedText(scratch.work.StyleName, Utf8ToCp932(nameUtf8));
        edit(scratch.work);
        SaveStyle(store_, slot, scratch, app, plain);
    }
    void StoreStyle(int slot, std::string_view nameUtf8) {
        StoreStyle(slot, nameUtf8, [](StyleValues&) {});
    }

    // The stored name of a slot, UTF-8.
    std::string StoredName(int slot) {
        char name[kStyleTextSize];
        char patterns[kStyleTextSize];
        ReadStyleSummary(store_, slot, name, patterns);
        return Cp932ToUtf8(FixedText(name));
    }

    const std::string& Folder() const { return dir_.Path(); }

    // As the program does after every style load: the text font on the printer, the header
    // and footer heights measured.
    void RebuildFonts() { RebuildStyleFonts(context_.device, context_.style.work); }

    ScriptedUi ui;
    FakePrinterService printers;
    PrinterSetupState printerState;
    int refreshes = 0;
    int recounts = 0;
    int titleUpdates = 0;
    int commits = 0;
    const StyleValues* shownDraft = nullptr;  // what the preview would show; none: the working copy
    std::string title;  // as the main window would show it after the last UpdateTitle
    std::vector<int> helpTopics;
    std::vector<std::string> notBuilt;
    std::vector<std::string> pdfWritten;  // what ShowPdfWritten was told, in order

private:
    TempDir dir_{"lumeko-dialog"};
    SettingsStore store_;
    Context context_;
    StyleLoadHooks hooks_;
};

// The control numbered `number` of a dialog (its "controlId"), or nullptr after a failed
// expectation naming it.
template <typename T>
T* Control(QWidget* dialog, int number) {
    T* control = Find<T>(dialog, number);
    EXPECT_NE(control, nullptr) << "control " << number;
    return control;
}

// Clicks the button numbered `number`, as the user's click would.
inline void ClickControl(QWidget* dialog, int number) {
    auto* button = Control<QAbstractButton>(dialog, number);
    ASSERT_NE(button, nullptr);
    button->click();
}

// Clicks the up or down arrow of the number field's arrows numbered `arrows`, `times` times.
inline void StepArrows(QWidget* dialog, int arrows, bool up, int times = 1) {
    auto* control = Control<UpDownArrows>(dialog, arrows);
    ASSERT_NE(control, nullptr);
    auto* button = control->findChild<QToolButton*>(up ? "up" : "down");
    ASSERT_NE(button, nullptr);
    for (int i = 0; i < times; ++i) button->click();
}

// Where screenshots of the dialogs go: ${LUMEKO_BINARY_DIR}/artefacts/.
inline std::string ArtefactPath(const std::string& fileName) {
#ifdef LUMEKO_BINARY_DIR
    std::string folder = std::string(LUMEKO_BINARY_DIR) + "/artefacts";
#else
    std::string folder = "artefacts";
#endif
    std::filesystem::create_directories(folder);
    return folder + "/" + fileName;
}

}  // namespace lumeko::test
