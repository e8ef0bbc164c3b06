// The settings store: styles, options, toolbar flags, body-reference macros and the application
// state, read value by value from the registry, else from LUMEKO.INI, else from the defaults,
// and written only to the registry. Each operation below is one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini.h"
#include "platform/registry.h"
#include "model/app_state.h"
#include "model/style.h"

namespace lumeko {

class Ui;

// The store context: where the database and the INI file are, and whom to tell. One per
// program (or per test), passed by reference.
struct SettingsStore {
    Registry registry;            // registry.db in the configuration folder
    IniSource ini;                // LUMEKO.INI in the same folder
    Ui& ui;
    StoreTransaction* active = nullptr;  // the transaction of the operation in progress
    // What a load could not read because another process held the database locked. Those
    // values are defaults standing in for the stored ones, so the writes the program makes on
    // its own (window values at ask-to-save, the application state at exit) leave them alone;
    // an explicit SaveStyle still writes. A later load that reads cleanly lifts the mark.
    std::set<int> unreadStyles;
    bool appStateUnread = false;

    SettingsStore(const std::string& configFolder, Ui& userInterface);
};

// An open key. A key opened outside a store operation carries its own transaction, which
// CloseSettingsKey (or the destructor) commits; inside an operation it shares the operation's.
class SettingsKey {
public:
    SettingsKey() = default;
    SettingsKey(SettingsKey&&) noexcept = default;
    SettingsKey& operator=(SettingsKey&&) noexcept = default;
    ~SettingsKey() = default;

    bool Valid() const { return key.Valid(); }

    SettingsStore* store = nullptr;
    RegKey key;
    std::unique_ptr<StoreTransaction> owned;
};

// Holds one store operation's transaction; keys opened while it lives share it. Nested scopes
// join the outer one (a write joined to a read operation fails). Abort rolls the whole
// operation back.
class StoreOperation {
public:
    StoreOperation(SettingsStore& store, StoreTransaction::Mode mode);
    ~StoreOperation();
    StoreOperation(const StoreOperation&) = delete;
    StoreOperation& operator=(const StoreOperation&) = delete;
    // Ends the operation now; true when its writes were committed (always true for reads).
    bool Commit();
    void Abort();
    bool Failed() const;
    // The database was locked by another process: what was read are not the stored values.
    bool Busy() const;

private:
    SettingsStore& store_;
    std::unique_ptr<StoreTransaction> owned_;
    StoreTransaction* previous_ = nullptr;
};

// ---- Low-level access ---------------------------------------------------------------------

// Opens the application key's subkey (a name such as "Option" or "STYLE3", or a path such as
// "STYLE3\Layout"), creating nothing; invalid when a level is missing.
SettingsKey OpenSettingsKey(SettingsStore& store, std::string_view subkey);
// The same, creating what is missing. Used for every write.
SettingsKey CreateSettingsKey(SettingsStore& store, std::string_view subkey);
// Closes the key (and commits its own transaction, if it has one).
void CloseSettingsKey(SettingsKey& key);
// A subkey of an open key, in the same transaction; close (or drop) it before its parent.
SettingsKey OpenSettingsSubkey(const SettingsKey& parent, std::string_view name);
SettingsKey CreateSettingsSubkey(const SettingsKey& parent, std::string_view name);

// The value `name` (any type, at most 256 bytes) as text up to its first NUL, cut to size - 1
// bytes; on any failure the INI key `iniName` (default: `name`) of `section`, else
// `defaultValue`. The buffer is always NUL-terminated.
void ReadSettingText(const SettingsKey& key, std::string_view section, std::string_view name,
                     char* buffer, int size, std::string_view defaultValue);
void ReadSettingText(const SettingsKey& key, std::string_view section, std::string_view name,
                     std::string_view iniName, char* buffer, int size,
                     std::string_view defaultValue);
// A text of any length up to `limit` bytes (for native paths and the editor command, which are
// UTF-8: an INI value is converted from CP932, or taken as it is from a UTF-8 file).
std::string ReadSettingString(const SettingsKey& key, std::string_view section,
                              std::string_view name, std::string_view defaultValue,
                              uint32_t limit = 4096);

// The first four bytes of the value (shorter data zero-extended), else the INI key as
// GetPrivateProfileIntA reads it, else `defaultValue`.
int32_t ReadSettingInt(const SettingsKey& key, std::string_view section, std::string_view name,
                       int32_t defaultValue);
int32_t ReadSettingInt(const SettingsKey& key, std::string_view section, std::string_view name,
                       std::string_view iniName, int32_t defaultValue);

// Writes; 0 on success, 1 on failure (the operation then rolls back).
int WriteSettingDword(const SettingsKey& key, std::string_view name, int32_t value);
int WriteSettingBinary(const SettingsKey& key, std::string_view name, const void* data,
                       uint32_t size);
// REG_SZ of exactly `size` bytes (a whole fixed field, or a text and its NUL).
int WriteSettingSz(const SettingsKey& key, std::string_view name, const void* data,
                   uint32_t size);

// Reads the font subkey `fontKeyName` (TextFont, HeaderFont, FooterFont) of a style key: the
// record zeroed, then the seven style fields, INI keys from `section` with the prefix of
// `index` (0 none, 1 "Header", 2 "Footer").
StyleFont ReadStyleFont(const SettingsKey& styleKey, std::string_view section,
                        std::string_view fontKeyName, int index);
// Creates the font subkey and writes its seven values. 0 on success.
int WriteStyleFont(const SettingsKey& styleKey, std::string_view fontKeyName,
                   const StyleFont& font);

// "STYLE" and the number in decimal: the key name and the INI section of slot n.
std::string StyleKeyName(int n);

// ---- Styles ---------------------------------------------------------------------------------

// What LoadStyle needs from outside the store: the printer entry that is the default of
// PrinterName, the printer selection and the font rebuild that end every load. Empty hooks are
// skipped. The hooks run after the store's transaction has ended, so they may write.
struct StyleLoadHooks {
    std::string StartupDefaultPrinter;
    std::function<void(const std::string& keyName)> SelectStylePrinter;
    std::function<void()> RebuildStyleFonts;
    // When set, the default of PrinterName instead, asked only for a style that stores none.
    std::function<std::string()> StartupDefaultPrinterWhenWanted;
};

// Reads slot n into both copies of the record (code values out of range replaced by their
// defaults, PaperLength/PaperWidth kept unless PaperSize is 256), makes its window values the
// current application values, then runs the hooks. Afterwards StyleChanged is false.
void LoadStyle(SettingsStore& store, int n, Style& style, AppState& app,
               const StyleLoadHooks& hooks);

// Writes the working copy into slot n in one transaction, then loads slot n again. Returns 0;
// on failure nothing is written, the working copy is kept (not reloaded), the user is told and
// 1 is returned. The load reads back what was written: when it cannot, or finds other values
// (a store that accepts writes it does not keep), the working copy is kept as well, the user
// is told and 1 is returned.
int SaveStyle(SettingsStore& store, int n, Style& style, AppState& app,
              const StyleLoadHooks& hooks);

// Writes the current MainX, MainY, MainW, MainH, ScaleNumber, OpenFileDir and PdfFileDir into
// STYLEn.
// Refused (1, nothing written) while slot n's last load was lost to a locked database.
int SaveStyleWindowState(SettingsStore& store, int n, const AppState& app);

// Whether slot n holds the style value `name` (a store name of the value table, fonts aside)
// in the registry or in its LUMEKO.INI section, rather than taking the value's default.
bool StyleValueStored(SettingsStore& store, int n, std::string_view name);

// StyleName (default "STYLEn") and Extension (default "") of slot n, 128-byte fields.
void ReadStyleSummary(SettingsStore& store, int n, char (&name)[kStyleTextSize],
                      char (&patterns)[kStyleTextSize]);

// The slots below `below` that the store holds (a key of the registry or a section of the INI
// file named as StyleKeyName names them), in ascending order. Every other slot reads as the
// defaults, so that walks over the styles need visit these only.
std::vector<int> StoredStyleSlots(SettingsStore& store, int below);

// HeaderForm or FooterForm of slot n (default "").
void ReadStyleForm(SettingsStore& store, int n, std::string_view valueName,
                   char (&form)[kStyleTextSize]);

// The same as full texts (UTF-8), read with the full text stored beside each field, for lists
// that show them.
struct StyleSummaryText {
    std::string name;
    std::string patterns;
};
StyleSummaryText ReadStyleSummaryText(SettingsStore& store, int n);
std::string ReadStyleFormText(SettingsStore& store, int n, const char* valueName);

// ---- Options and application state ----------------------------------------------------------

// Reads key Default (StyleNumber also becomes CurrentStyle), then LoadOptions.
void LoadAppState(SettingsStore& store, AppState& app, ProgramOptions& options);
// Writes key Default. Refused (1, nothing written) while the last LoadAppState was lost to a
// locked database.
int SaveAppState(SettingsStore& store, const AppState& app);
// Reads Option, Option\ToolBar and Option\HeaderMacro; MaxStyleNumber is read as at most
// kMaxStyleCount.
void LoadOptions(SettingsStore& store, ProgramOptions& options);
// Writes them all, in one transaction.
int SaveOptions(SettingsStore& store, const ProgramOptions& options);

}  // namespace lumeko
