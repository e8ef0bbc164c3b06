// What a settings dialog asks of the window that opened it: the context it edits, a parent
// window, and the shell's follow-ups (repaint, recount, title, help). The main window implements
// it; GUI tests implement it with a bare context.
#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace lumeko {

struct Context;
struct SettingsStore;
struct StyleLoadHooks;
struct StyleValues;

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // The context the dialog reads and edits (the working copy of the style among it).
    virtual Context& context() = 0;
    // The settings store the style dialogs read and write (slots, formats, the options), and
    // what every style load ends with (the style's printer, the fonts): the style dialogs load
    // and save styles through them.
    virtual SettingsStore& store() = 0;
    virtual const StyleLoadHooks& loadHooks() = 0;
    // The parent of the dialog's window (the main window; none in tests).
    virtual QWidget* window() = 0;
    // Command 5: repaint the preview with the working values.
    virtual void RefreshPreview() = 0;
    // Count the document again and clamp the current page.
    virtual void Recount() = 0;
    // Title and page indicator.
    virtual void UpdateTitle() = 0;
    // Opens the help viewer at a topic number.
    virtual void ShowHelp(int topic) = 0;
    // A command whose dialog is not built yet: says so in one message, returns 0.
    virtual int NotBuilt(std::string_view what) = 0;
    // Writes the options to the store (SaveOptions' result). The start-up switches that the
    // command line may set for one run are written as the dialog showed them only when it
    // showed them (startupShown, the start-up options dialog); every other dialog writes them
    // as they were stored. This host has no command line: it writes the options as they stand.
    virtual int SaveOptions(bool startupShown);
    // The style values a dialog opened over this host starts its draft from: the working copy,
    // or the draft of the dialog that opened it.
    virtual const StyleValues& CurrentValues();
    // A confirmed dialog hands over its draft: the working copy becomes it and the title shows
    // the change mark. A dialog opened from another one gives what it changed both to that
    // one's draft and to the working copy, so the outer dialog's Cancel keeps it.
    virtual void Commit(const StyleValues& draft);
    // The preview shows `draft` instead of the working copy until told otherwise (none: the
    // working copy again); hosts without a preview ignore it.
    virtual void ShowDraft(const StyleValues* draft) { (void)draft; }
    // The PDF printer wrote the job's file `path`: the window says where it went (and offers to
    // open it); hosts without a status line say nothing.
    virtual void ShowPdfWritten(const std::string& path) { (void)path; }
};

// Copies into `into` every style value that `changed` holds differently from `start` (the
// table's values, a typed text with its full text, each font whole): what a dialog that
// started from `start` and ended at `changed` set, and nothing else.
void TakeChangedValues(StyleValues& into, const StyleValues& start, const StyleValues& changed);

// The host a dialog's sub-dialogs run over: the same context and follow-ups, the dialog as
// their parent window, and the dialog's draft as what they start from. A sub-dialog's commit
// goes into the dialog's draft and, the values it changed only, on to the host the dialog runs
// over (the working copy in the end): the dialog's Cancel drops its own edits and keeps what
// the sub-dialogs stored with their own OK.
class DraftHost final : public DialogHost {
public:
    DraftHost(DialogHost& host, QWidget* window, StyleValues& draft)
        : host_(host), window_(window), draft_(draft) {}
    Context& context() override { return host_.context(); }
    SettingsStore& store() override { return host_.store(); }
    const StyleLoadHooks& loadHooks() override { return host_.loadHooks(); }
    QWidget* window() override { return window_; }
    void RefreshPreview() override { host_.RefreshPreview(); }
    void Recount() override { host_.Recount(); }
    void UpdateTitle() override { host_.UpdateTitle(); }
    void ShowHelp(int topic) override { host_.ShowHelp(topic); }
    int NotBuilt(std::string_view what) override { return host_.NotBuilt(what); }
    int SaveOptions(bool startupShown) override { return host_.SaveOptions(startupShown); }
    void ShowPdfWritten(const std::string& path) override { host_.ShowPdfWritten(path); }
    const StyleValues& CurrentValues() override { return draft_; }
    void Commit(const StyleValues& draft) override;
    // A sub-dialog that stops showing its own draft leaves the preview on this dialog's.
    void ShowDraft(const StyleValues* draft) override { host_.ShowDraft(draft ? draft : &draft_); }

private:
    DialogHost& host_;
    QWidget* window_;
    StyleValues& draft_;
};

// Shows a dialog's draft in the preview for as long as it lives.
class ShownDraft {
public:
    ShownDraft(DialogHost& host, const StyleValues& draft) : host_(host) { host_.ShowDraft(&draft); }
    ~ShownDraft() { host_.ShowDraft(nullptr); }
    ShownDraft(const ShownDraft&) = delete;
    ShownDraft& operator=(const ShownDraft&) = delete;

private:
    DialogHost& host_;
};

}  // namespace lumeko
