// The settings store: styles, options and application state over the SQLite registry, with the
// per-value fallback to LUMEKO.INI and the built-in defaults.
#include "settings/store.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/codec.h"
#include "platform/ui.h"
#include "model/style_fields.h"

namespace lumeko {

namespace {

using Mode = StoreTransaction::Mode;

// An empty folder gives an empty path, so "/LUMEKO.INI" at the root of the file system is not
// named instead. A folder "conf" gives "conf/LUMEKO.INI".
std::string IniPathFor(const std::string& folder) {
    return folder.empty() ? std::string() : folder + "/LUMEKO.INI";
}

// Identity fields lie in the style key itself and have no subkey, hence the empty name. The loads
// and saves handle them apart from the groups in kSubkeyGroups.
const char* GroupKeyName(StyleGroup group) {
    switch (group) {
        case StyleGroup::Layout: return "Layout";
        case StyleGroup::Header: return "Header";
        case StyleGroup::Printer: return "Printer";
        case StyleGroup::Identity: break;
    }
    return "";
}

// Loading walks the groups in this order. A field whose default is worked out from another one
// needs that other field in an earlier group, or earlier in kStyleFields.
constexpr StyleGroup kSubkeyGroups[] = {StyleGroup::Layout, StyleGroup::Header,
                                        StyleGroup::Printer};

struct FontSlot {
    const char* keyName;
    StyleFont StyleValues::*font;
};
// The position in this table is passed to ReadStyleFont as its index and picks the INI prefix
// there: 0 none, 1 "Header", 2 "Footer". Reordering the rows would read one font's INI values into
// another.
constexpr FontSlot kFonts[] = {{"TextFont", &StyleValues::TextFont},
                               {"HeaderFont", &StyleValues::HeaderFont},
                               {"FooterFont", &StyleValues::FooterFont}};

// The user paper lengths are loaded and saved only while PaperSize says user paper.
bool IsUserPaperLength(const StyleField& f) {
    return f.offset == offsetof(StyleValues, PaperLength) ||
           f.offset == offsetof(StyleValues, PaperWidth);
}

// A 128-byte (or other fixed) field as it is written: the text up to its NUL, then zeros.
template <size_t N>
void NormalizedField(const char* field, char (&out)[N]) {
    // Clearing first means that leftovers behind the NUL do not reach the store. At most N - 1
    // bytes are copied, which keeps a NUL at the end: with N = 4 the bytes "abcd" become "abc" and
    // a NUL.
    std::memset(out, 0, N);
    std::memcpy(out, field, strnlen(field, N - 1));
}

// The stored length counts the NUL, so "abc" is written as 4 bytes and an empty text as 1. Like
// the other write functions it returns 0 on success and 1 on failure, which lets callers gather
// results with |=.
int WriteText(const SettingsKey& key, std::string_view name, std::string_view text) {
    std::string bytes(text);
    return WriteSettingSz(key, name, bytes.c_str(), static_cast<uint32_t>(bytes.size() + 1));
}

// The full text beside a CP932 field, where CP932 cannot hold it. A text CP932 holds writes
// none (the store stays as peers know it); a full text left from before is emptied, which
// reads as none.
int WriteFullText(const SettingsKey& key, std::string_view name, std::string_view full) {
    if (!full.empty()) return WriteText(key, name, full);
    uint32_t length = 0;
    // Only the presence of the value matters, so no buffer is passed, and MoreData also means that
    // a value is there. Where none is, the 0 returned below stands for nothing to do, not for a
    // failure.
    const RegStatus there = RegQueryValue(key.key, name, nullptr, nullptr, &length);
    if (there != RegStatus::Ok && there != RegStatus::MoreData) return 0;
    return WriteText(key, name, "");
}

// The window values kept with the application state and in every style key.
struct WindowValue {
    const char* name;
    int32_t AppState::*field;
};
// This one table serves LoadAppState, SaveAppState, the reading of a style and
// SaveStyleWindowState, so a row added here is loaded and saved in all four places.
constexpr WindowValue kWindowValues[] = {{"MainX", &AppState::MainX},
                                         {"MainY", &AppState::MainY},
                                         {"MainW", &AppState::MainW},
                                         {"MainH", &AppState::MainH},
                                         {"ScaleNumber", &AppState::ScaleNumber}};

struct OptionValue {
    const char* name;
    int32_t ProgramOptions::*field;
};
// Each name is both the registry value under "Option" and the entry in the INI section OPTION.
// LoadOptions and SaveOptions walk the table, so a new number needs only a field and a row; Editor
// is text and is handled apart.
constexpr OptionValue kOptionValues[] = {
    {"MaxStyleNumber", &ProgramOptions::MaxStyleNumber},
    {"IconStart", &ProgramOptions::IconStart},
    {"DropPrint", &ProgramOptions::DropPrint},
    {"ClipStart", &ProgramOptions::ClipStart},
    {"AutoResize", &ProgramOptions::AutoResize},
    {"QuickMode", &ProgramOptions::QuickMode},
    {"StyleSelect", &ProgramOptions::StyleSelect},
    {"Language", &ProgramOptions::Language},
};

struct ToolBarValue {
    const char* name;
    int32_t ToolBarFlags::*field;
};
constexpr ToolBarValue kToolBarValues[] = {
    {"FileOpen", &ToolBarFlags::FileOpen},     {"ClipBoard", &ToolBarFlags::ClipBoard},
    {"ClipBoardAdd", &ToolBarFlags::ClipBoardAdd}, {"StyleLoad", &ToolBarFlags::StyleLoad},
    {"StyleSave", &ToolBarFlags::StyleSave},   {"Layout", &ToolBarFlags::Layout},
    {"Font", &ToolBarFlags::Font},             {"Header", &ToolBarFlags::Header},
    {"Filter", &ToolBarFlags::Filter},         {"Setup", &ToolBarFlags::Setup},
    {"Edit", &ToolBarFlags::Edit},             {"Print", &ToolBarFlags::Print},
    {"Help", &ToolBarFlags::Help},             {"Zoom", &ToolBarFlags::Zoom},
    {"Page", &ToolBarFlags::Page},
};

struct MacroValue {
    const char* prefix;
    int32_t BodyReference::*field;
};
// Every macro stores one set of these values, told apart by the letter that MacroName puts after
// the prefix.
constexpr MacroValue kMacroValues[] = {{"PosKey#", &BodyReference::PosKey},
                                       {"PosRef#", &BodyReference::PosRef},
                                       {"LenRef#", &BodyReference::LenRef},
                                       {"LSflag#", &BodyReference::LSflag}};

// Index 0 of "PosKey#" gives "PosKey#A" and index 3 gives "PosKey#D". The index must stay within 0
// to 25 for the last character to be a letter.
std::string MacroName(const char* prefix, int index) {
    return std::string(prefix) + static_cast<char>('A' + index);
}

// "設定を保存できませんでした。" and the like (UTF-8), shown when an explicit save is lost.
void TellSaveFailed(SettingsStore& store, const std::string& message) { ShowError(store.ui, Utf8ToCp932(message)); }

}  // namespace

SettingsStore::SettingsStore(const std::string& configFolder, Ui& userInterface)
    : registry(configFolder, userInterface),
      ini(IniPathFor(configFolder), &userInterface),
      ui(userInterface) {}

// ---- StoreOperation ----------------------------------------------------------------------

StoreOperation::StoreOperation(SettingsStore& store, Mode mode) : store_(store) {
    // Only the outermost operation gets an owned_ transaction. For a joined one the mode passed in
    // has no effect: the transaction already running decides.
    if (store_.active) return;  // join the operation in progress
    owned_ = std::make_unique<StoreTransaction>(store_.registry, mode);
    previous_ = store_.active;
    store_.active = owned_.get();
}

// Leaving the scope commits. The destructor sees nothing of a caller's own `failed` flag, so a
// save whose writes failed has to call Abort before it gets here.
StoreOperation::~StoreOperation() { Commit(); }

// A joined operation commits nothing and only tells whether the running transaction has failed so
// far. The owner takes its transaction out of store_.active, commits it and drops it, so a second
// call, such as the destructor's, does no further work.
bool StoreOperation::Commit() {
    if (!owned_) return store_.active == nullptr || !store_.active->Failed();
    store_.active = previous_;
    bool committed = owned_->Commit();
    owned_.reset();
    return committed;
}

// The owner's transaction is ended at once through Commit, which also frees store_.active. A
// joined operation aborts the outer transaction, so a failure in a nested step reaches the whole
// operation.
void StoreOperation::Abort() {
    if (owned_) {
        owned_->Abort();
        Commit();
    } else if (store_.active) {
        store_.active->Abort();
    }
}

// Looks at the own transaction or at the joined one. Once the owner has committed there is neither
// and the answer is false, so ask before Commit or the end of the scope. The same holds for Busy.
bool StoreOperation::Failed() const {
    const StoreTransaction* t = owned_ ? owned_.get() : store_.active;
    return t != nullptr && t->Failed();
}

bool StoreOperation::Busy() const {
    const StoreTransaction* t = owned_ ? owned_.get() : store_.active;
    return t != nullptr && t->Busy();
}

// ---- Keys ---------------------------------------------------------------------------------

namespace {

// Inside a running operation the key uses that transaction and mode only chooses between opening
// and creating. Otherwise the key carries its own transaction, which CloseSettingsKey commits.
// That one is not entered in store.active, so a second key opened meanwhile gets a separate
// transaction.
SettingsKey OpenOrCreate(SettingsStore& store, std::string_view subkey, Mode mode) {
    SettingsKey k;
    k.store = &store;
    StoreTransaction* txn = store.active;
    if (txn == nullptr) {
        k.owned = std::make_unique<StoreTransaction>(store.registry, mode);
        txn = k.owned.get();
    }
    RegKey root = RegRootKey(*txn);
    // Only the write mode creates a missing key, so looking at a slot that was never saved does
    // not leave a key for it.
    k.key = mode == Mode::Write ? RegCreateKey(root, subkey) : RegOpenKey(root, subkey);
    return k;
}

}  // namespace

SettingsKey OpenSettingsKey(SettingsStore& store, std::string_view subkey) {
    return OpenOrCreate(store, subkey, Mode::Read);
}

SettingsKey CreateSettingsKey(SettingsStore& store, std::string_view subkey) {
    return OpenOrCreate(store, subkey, Mode::Write);
}

// The key is let go before its own transaction ends. The result of that commit is not passed on,
// so a writer that must know it wraps its keys in a StoreOperation, as the save functions here do.
// A key without its own transaction is merely reset.
void CloseSettingsKey(SettingsKey& key) {
    key.key = RegKey{};
    if (key.owned) {
        key.owned->Commit();
        key.owned.reset();
    }
}

// The subkey works in the parent's transaction and owns none itself. Whoever holds that
// transaction, the parent or a StoreOperation, must outlive the subkey.
SettingsKey OpenSettingsSubkey(const SettingsKey& parent, std::string_view name) {
    SettingsKey k;
    k.store = parent.store;
    k.key = RegOpenKey(parent.key, name);
    return k;
}

SettingsKey CreateSettingsSubkey(const SettingsKey& parent, std::string_view name) {
    SettingsKey k;
    k.store = parent.store;
    k.key = RegCreateKey(parent.key, name);
    return k;
}

// ---- Reads --------------------------------------------------------------------------------

namespace {

// Whether a value is stored: in the registry key, or in the key's INI section.
bool SettingStored(const SettingsKey& key, std::string_view section, std::string_view name) {
    // The data is not used, but the buffer has the size the reads use. A value too long for it
    // does not come back as Ok and counts as not stored, just as the reads pass over it.
    char data[kRegQuerySize];
    uint32_t length = sizeof data;
    if (RegQueryValue(key.key, name, nullptr, data, &length) == RegStatus::Ok) return true;
    return key.store && FindIniEntry(key.store->ini.File(), section, name) != nullptr;
}

}  // namespace

void ReadSettingText(const SettingsKey& key, std::string_view section, std::string_view name,
                     char* buffer, int size, std::string_view defaultValue) {
    ReadSettingText(key, section, name, name, buffer, size, defaultValue);
}

void ReadSettingText(const SettingsKey& key, std::string_view section, std::string_view name,
                     std::string_view iniName, char* buffer, int size,
                     std::string_view defaultValue) {
    // Without room for even the NUL the buffer is left untouched. Past this line size - 1 cannot
    // be negative.
    if (buffer == nullptr || size <= 0) return;
    char data[kRegQuerySize];
    uint32_t length = sizeof data;
    // A registry value wins even when it is empty. A PrinterName that was cleared thus stays
    // cleared and is not replaced by the INI entry or the default.
    if (RegQueryValue(key.key, name, nullptr, data, &length) == RegStatus::Ok) {
        // The stored data need not end in a NUL, so the search for one stops at the stored length.
        // With a size of 4, a stored "abcdef" comes back as "abc".
        size_t n = std::min<size_t>(strnlen(data, length), static_cast<size_t>(size - 1));
        std::memcpy(buffer, data, n);
        buffer[n] = '\0';
        return;
    }
    // The INI file is searched under iniName. It differs from name for the header and footer
    // fonts, whose registry values share their names in separate subkeys while the INI file keeps
    // all fonts in one section.
    if (key.store) {
        GetPrivateProfileString(key.store->ini.File(), section, iniName, defaultValue, buffer,
                                static_cast<uint32_t>(size));
        return;
    }
    size_t n = std::min<size_t>(defaultValue.size(), static_cast<size_t>(size - 1));
    // An empty string_view may hold a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (n > 0) std::memcpy(buffer, defaultValue.data(), n);
    buffer[n] = '\0';
}

std::string ReadSettingString(const SettingsKey& key, std::string_view section,
                              std::string_view name, std::string_view defaultValue,
                              uint32_t limit) {
    std::string data(limit, '\0');
    uint32_t length = limit;
    if (RegQueryValue(key.key, name, nullptr, data.data(), &length) == RegStatus::Ok) {
        data.resize(strnlen(data.data(), length));
        return data;
    }
    // The INI file is CP932 (or UTF-8): its native form is taken, up to its first NUL as a
    // registry value is.
    const IniEntry* entry = key.store ? FindIniEntry(key.store->ini.File(), section, name)
                                      : nullptr;
    std::string_view text = entry ? std::string_view(entry->native) : defaultValue;
    text = text.substr(0, text.find('\0'));
    // One byte of limit is set aside for a NUL, so a limit of 4 turns "abcdef" into "abc". A limit
    // of 0 gives an empty text; without the check limit - 1 would wrap round to a huge number.
    return std::string(text.substr(0, limit > 0 ? limit - 1 : 0));
}

int32_t ReadSettingInt(const SettingsKey& key, std::string_view section, std::string_view name,
                       int32_t defaultValue) {
    return ReadSettingInt(key, section, name, name, defaultValue);
}

int32_t ReadSettingInt(const SettingsKey& key, std::string_view section, std::string_view name,
                       std::string_view iniName, int32_t defaultValue) {
    unsigned char data[kRegQuerySize];
    uint32_t length = sizeof data;
    if (RegQueryValue(key.key, name, nullptr, data, &length) == RegStatus::Ok) {
        // The bytes are joined lowest first, whatever type was stored: 34 12 (hex) gives 0x1234,
        // that is 4660. Missing upper bytes count as zero, which is how the one-byte and two-byte
        // binary values are read. A value of length 0 gives 0, not the default.
        uint32_t v = 0;
        for (uint32_t i = 0; i < 4 && i < length; ++i) v |= static_cast<uint32_t>(data[i]) << (8 * i);
        return static_cast<int32_t>(v);
    }
    if (key.store) return GetPrivateProfileInt(key.store->ini.File(), section, iniName, defaultValue);
    return defaultValue;
}

// ---- Writes -------------------------------------------------------------------------------

int WriteSettingDword(const SettingsKey& key, std::string_view name, int32_t value) {
    // Shifting the bytes out lowest first keeps the stored form independent of the machine's byte
    // order and matches ReadSettingInt. The value -2 is stored as FE FF FF FF.
    uint32_t u = static_cast<uint32_t>(value);
    unsigned char bytes[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                              static_cast<unsigned char>(u >> 16),
                              static_cast<unsigned char>(u >> 24)};
    return RegSetValue(key.key, name, RegType::Dword, bytes, 4) == RegStatus::Ok ? 0 : 1;
}

int WriteSettingBinary(const SettingsKey& key, std::string_view name, const void* data,
                       uint32_t size) {
    return RegSetValue(key.key, name, RegType::Binary, data, size) == RegStatus::Ok ? 0 : 1;
}

// The size is taken as given, so it has to include the NUL. WriteText passes the length plus one,
// the fixed fields pass their whole array.
int WriteSettingSz(const SettingsKey& key, std::string_view name, const void* data,
                   uint32_t size) {
    return RegSetValue(key.key, name, RegType::Sz, data, size) == RegStatus::Ok ? 0 : 1;
}

// ---- Fonts --------------------------------------------------------------------------------

StyleFont ReadStyleFont(const SettingsKey& styleKey, std::string_view section,
                        std::string_view fontKeyName, int index) {
    static const char* const kPrefixes[] = {"", "Header", "Footer"};
    // An index outside 0 to 2 is read like the text font, without a prefix, instead of reaching
    // past the array.
    const char* prefix = kPrefixes[index >= 0 && index < 3 ? index : 0];
    SettingsKey sub = OpenSettingsSubkey(styleKey, fontKeyName);
    const StyleFont defaults = StyleValues::DefaultStyleFont();
    StyleFont font{};  // every field zero, the seven style fields read below
    char* out = reinterpret_cast<char*>(&font);
    const char* def = reinterpret_cast<const char*>(&defaults);
    for (size_t i = 0; i < kFontFieldCount; ++i) {
        const FontField& f = kFontFields[i];
        // A field named "X" is looked up in the style's INI section as "X" for the text font,
        // "HeaderX" for the header font and "FooterX" for the footer font. In the registry the
        // subkey already tells them apart.
        std::string iniName = std::string(prefix) + f.name;
        switch (f.kind) {
            case FontFieldKind::Int32: {
                int32_t d;
                // The field is known only by its byte offset; memcpy moves the four bytes without
                // assuming anything about alignment.
                std::memcpy(&d, def + f.offset, 4);
                int32_t v = ReadSettingInt(sub, section, f.name, iniName, d);
                std::memcpy(out + f.offset, &v, 4);
                break;
            }
            case FontFieldKind::Int8: {
                // Both directions go through uint8_t, so a byte of 0x80 or more stays positive on
                // the way. A char holding -122 is offered as the default 134, and 134 read from
                // the store becomes the same byte again.
                int32_t v = ReadSettingInt(sub, section, f.name, iniName,
                                           static_cast<uint8_t>(def[f.offset]));
                out[f.offset] = static_cast<char>(static_cast<uint8_t>(v));
                break;
            }
            case FontFieldKind::FaceName:
                ReadSettingText(sub, section, f.name, iniName, out + f.offset, kFaceNameSize,
                                defaults.lfFaceName);
                break;
        }
    }
    CloseSettingsKey(sub);
    return font;
}

int WriteStyleFont(const SettingsKey& styleKey, std::string_view fontKeyName,
                   const StyleFont& font) {
    SettingsKey sub = CreateSettingsSubkey(styleKey, fontKeyName);
    const char* in = reinterpret_cast<const char*>(&font);
    // Failures are gathered and the remaining fields are still tried. The caller learns only
    // whether anything failed and aborts the surrounding operation.
    int failed = sub.Valid() ? 0 : 1;
    for (size_t i = 0; i < kFontFieldCount; ++i) {
        const FontField& f = kFontFields[i];
        switch (f.kind) {
            case FontFieldKind::Int32: {
                int32_t v;
                std::memcpy(&v, in + f.offset, 4);
                failed |= WriteSettingDword(sub, f.name, v);
                break;
            }
            case FontFieldKind::Int8:
                failed |= WriteSettingBinary(sub, f.name, in + f.offset, 1);
                break;
            case FontFieldKind::FaceName: {
                char face[kFaceNameSize];
                NormalizedField(in + f.offset, face);
                // The whole array is stored, zero filled, so the stored size is the same for a
                // short face name and a long one.
                failed |= WriteSettingSz(sub, f.name, face, kFaceNameSize);
                break;
            }
        }
    }
    CloseSettingsKey(sub);
    return failed;
}

std::string StyleKeyName(int n) { return "STYLE" + std::to_string(n); }

// ---- Styles -------------------------------------------------------------------------------

namespace {

// How a read of a style went.
enum class ReadOutcome { Clean, Busy, Failed };

// Reads slot n as stored (codes not yet normalized) into `v`, and its window values into
// `app`, in one read transaction.
ReadOutcome ReadStyleRecord(SettingsStore& store, int n, const StyleLoadHooks& hooks,
                            StyleValues& v, AppState& app) {
    const std::string keyName = StyleKeyName(n);
    StyleValues defaults;  // read only; the accessors of the value table take it mutable
    // The keys opened below join this operation, so Busy and Failed at the end speak for every
    // read of the style, fonts included.
    StoreOperation op(store, Mode::Read);
    SettingsKey key = OpenSettingsKey(store, keyName);

    // Fills one field of v from k. The INI file has a single section per style, so the same
    // keyName is used for the fields of every group, while k changes with the group.
    auto readField = [&](const SettingsKey& k, const StyleField& f) {
        switch (f.kind) {
            case FieldKind::Int32: {
                int32_t def = Int32At(defaults, f);
                // Styles saved before the encoding could be chosen read their text as the
                // filters say when the JIS/EUC filter is on (KanjiTransform is read first).
                if (f.offset == offsetof(StyleValues, InputEncoding)) def = UnstoredInputEncoding(v);
                Int32At(v, f) = ReadSettingInt(k, keyName, f.name, def);
                break;
            }
            case FieldKind::Int16:
                // The two stored bytes come back without a sign: -4 lies in the store as FC FF, is
                // read as 65532, and the cast makes it -4 again.
                Int16At(v, f) = static_cast<int16_t>(
                    ReadSettingInt(k, keyName, f.name, Int16At(defaults, f)));
                break;
            case FieldKind::Text: {
                std::string_view def;
                if (f.offset == offsetof(StyleValues, StyleName)) def = keyName;
                // It is declared out here because def is only a view. The string has to live until
                // ReadSettingText below has copied the default out of it.
                std::string wanted;  // a default asked for only now that it is needed
                if (f.offset == offsetof(StyleValues, PrinterName)) {
                    def = hooks.StartupDefaultPrinter;
                    // SettingStored goes first because the hook may have to ask the print system.
                    // A style that names its printer, in the registry or in the INI file, never
                    // triggers that.
                    if (hooks.StartupDefaultPrinterWhenWanted && !SettingStored(k, keyName, f.name)) {
                        wanted = hooks.StartupDefaultPrinterWhenWanted();
                        def = wanted;
                    }
                }
                char* field = TextAt(v, f);
                std::memset(field, 0, kStyleTextSize);
                ReadSettingText(k, keyName, f.name, field, kStyleTextSize, def);
                // The full text beside it, read first where it still gives the field; else
                // the UTF-8 form of the field itself, which holds all of a text that came from
                // a UTF-8 INI file.
                if (f.fullName &&
                    !AdoptFullTextAt(v, f, ReadSettingString(k, keyName, f.fullName, "", kFullTextSize)))
                    AdoptFullTextAt(v, f, ReadSettingString(k, keyName, f.name, "", kFullTextSize));
                break;
            }
        }
    };

    for (size_t i = 0; i < kStyleFieldCount; ++i)
        if (kStyleFields[i].group == StyleGroup::Identity) readField(key, kStyleFields[i]);

    // The default here is the value app already has, so a style without stored window values
    // leaves the window as it is. The two folders follow the same rule; LoadAppState uses built-in
    // defaults instead.
    for (const WindowValue& w : kWindowValues)
        app.*w.field = ReadSettingInt(key, keyName, w.name, app.*w.field);
    app.OpenFileDir = ReadSettingString(key, keyName, "OpenFileDir", app.OpenFileDir);
    app.PdfFileDir = ReadSettingString(key, keyName, "PdfFileDir", app.PdfFileDir);

    for (StyleGroup group : kSubkeyGroups) {
        SettingsKey sub = OpenSettingsSubkey(key, GroupKeyName(group));
        for (size_t i = 0; i < kStyleFieldCount; ++i) {
            const StyleField& f = kStyleFields[i];
            // The user paper lengths are passed over in this loop, because PaperSize, which
            // decides whether they are read, may come after them in the table.
            if (f.group != group || IsUserPaperLength(f)) continue;
            readField(sub, f);
        }
        // PaperSize is certain only once the loop over the Printer group is done. With any other
        // size the two lengths in v keep their initial values, and ApplyStyleRecord does not take
        // them over.
        if (group == StyleGroup::Printer && v.PaperSize == kPaperUser) {
            for (size_t i = 0; i < kStyleFieldCount; ++i)
                if (IsUserPaperLength(kStyleFields[i])) readField(sub, kStyleFields[i]);
        }
        CloseSettingsKey(sub);
    }

    for (size_t i = 0; i < 3; ++i)
        v.*kFonts[i].font = ReadStyleFont(key, keyName, kFonts[i].keyName, static_cast<int>(i));
    CloseSettingsKey(key);
    // Busy is tested first because LoadStyle marks a slot for it but not for Failed. Both
    // questions must be put while op still holds its transaction.
    if (op.Busy()) return ReadOutcome::Busy;
    return op.Failed() ? ReadOutcome::Failed : ReadOutcome::Clean;
}

// The end of every load: the values read become both copies (the user paper lengths only
// with user paper), then the printer and the fonts follow them.
void ApplyStyleRecord(StyleValues v, int n, Style& style, const StyleLoadHooks& hooks) {
    // Codes the dialogs could not show are replaced before anything sees them.
    NormalizeStyleCodes(v);
    // With any paper but user paper, v carries only initial lengths, so the ones on hand are set
    // aside before both copies are overwritten. Working and saved lengths are kept apart because
    // they may differ.
    const int16_t workLength = style.work.PaperLength, workWidth = style.work.PaperWidth;
    const int16_t savedLength = style.saved.PaperLength, savedWidth = style.saved.PaperWidth;
    // The values have to be in place before the hooks run, since the printer hook takes the
    // printer name and paper from style.work.
    style.work = v;
    style.saved = v;
    if (v.PaperSize != kPaperUser) {
        style.work.PaperLength = workLength;
        style.work.PaperWidth = workWidth;
        style.saved.PaperLength = savedLength;
        style.saved.PaperWidth = savedWidth;
    }

    // The printer goes before the fonts: SelectStylePrinter may put a new PrinterDC in place and
    // leaves rebuilding the fonts to its caller.
    if (hooks.SelectStylePrinter) hooks.SelectStylePrinter(StyleKeyName(n));
    if (hooks.RebuildStyleFonts) hooks.RebuildStyleFonts();
}

// The values as the store holds them: every text cut to its field less one byte, the NUL.
StyleValues AsStored(StyleValues v) {
    // Forcing the last byte to NUL does to a completely filled field what NormalizedField does
    // when saving. Without it such a text would come back one byte shorter and look like a failed
    // save.
    for (size_t i = 0; i < kStyleFieldCount; ++i) {
        const StyleField& f = kStyleFields[i];
        if (f.kind == FieldKind::Text) TextAt(v, f)[kStyleTextSize - 1] = '\0';
    }
    for (const FontSlot& slot : kFonts) (v.*slot.font).lfFaceName[kFaceNameSize - 1] = '\0';
    return v;
}

// Whether `read` holds every value that SaveStyle wrote from `written`: each field as it is
// stored, the user paper lengths only with user paper, the stored fields of each font.
bool ReadsBackAsWritten(const StyleValues& written, const StyleValues& read) {
    // The two sides are put into a Style as its working and saved copies, so what counts as a
    // difference is decided by the same function that looks for unsaved changes.
    return !StyleChanged(Style{AsStored(written), AsStored(read)});
}

}  // namespace

void LoadStyle(SettingsStore& store, int n, Style& style, AppState& app,
               const StyleLoadHooks& hooks) {
    StyleValues v;
    // Busy marks the slot as unread and Clean removes the mark; a Failed read leaves it as it was.
    // SaveStyleWindowState refuses to write to a marked slot.
    ReadOutcome outcome = ReadStyleRecord(store, n, hooks, v, app);
    // Defaults that stand in for a locked store's values must not be written back unasked.
    if (outcome == ReadOutcome::Busy) store.unreadStyles.insert(n);
    else if (outcome == ReadOutcome::Clean) store.unreadStyles.erase(n);
    // This runs whatever the outcome was. Each value that could not be read was filled with a
    // default, so the program goes on with a complete style even when the store was locked.
    ApplyStyleRecord(v, n, style, hooks);
}

int SaveStyle(SettingsStore& store, int n, Style& style, AppState& app,
              const StyleLoadHooks& hooks) {
    const std::string keyName = StyleKeyName(n);
    // It is declared outside the block because the block has to end the write operation before the
    // messages are shown and the style is read back.
    bool committed;
    {
        StoreOperation op(store, Mode::Write);
        StyleValues& w = style.work;  // only read here
        SettingsKey key = CreateSettingsKey(store, keyName);
        int failed = key.Valid() ? 0 : 1;

        auto writeField = [&](const SettingsKey& k, const StyleField& f) {
            switch (f.kind) {
                case FieldKind::Int32:
                    failed |= WriteSettingDword(k, f.name, Int32At(w, f));
                    break;
                case FieldKind::Int16: {
                    // The bits are taken as unsigned before they are split, lowest byte first: -4
                    // becomes 0xFFFC and is stored as FC FF, which is the order ReadSettingInt
                    // expects.
                    uint16_t u = static_cast<uint16_t>(Int16At(w, f));
                    unsigned char bytes[2] = {static_cast<unsigned char>(u),
                                              static_cast<unsigned char>(u >> 8)};
                    failed |= WriteSettingBinary(k, f.name, bytes, 2);
                    break;
                }
                case FieldKind::Text: {
                    char field[kStyleTextSize];
                    NormalizedField(TextAt(w, f), field);
                    failed |= WriteSettingSz(k, f.name, field, kStyleTextSize);
                    if (f.fullName) failed |= WriteFullText(k, f.fullName, StoredFullTextAt(w, f));
                    break;
                }
            }
        };

        for (size_t i = 0; i < kStyleFieldCount; ++i)
            if (kStyleFields[i].group == StyleGroup::Identity) writeField(key, kStyleFields[i]);
        for (StyleGroup group : kSubkeyGroups) {
            SettingsKey sub = CreateSettingsSubkey(key, GroupKeyName(group));
            failed |= sub.Valid() ? 0 : 1;
            for (size_t i = 0; i < kStyleFieldCount; ++i) {
                const StyleField& f = kStyleFields[i];
                if (f.group != group) continue;
                // Without user paper the two lengths are not written, and any that were stored
                // earlier stay in the store as they are.
                if (IsUserPaperLength(f) && w.PaperSize != kPaperUser) continue;
                writeField(sub, f);
            }
            CloseSettingsKey(sub);
        }
        for (const FontSlot& slot : kFonts) failed |= WriteStyleFont(key, slot.keyName, w.*slot.font);
        CloseSettingsKey(key);
        // When this operation owns the transaction, Abort also ends it. The Commit on the next
        // line then finds no active transaction and returns true, so `!failed` is what reports the
        // loss; leaving it out would turn a failed save into a success.
        if (failed) op.Abort();
        committed = op.Commit() && !failed;
    }
    if (!committed) {
        // The reload would throw the user's changes away with nothing stored: keep them.
        TellSaveFailed(store, UiText("lumeko::Settings", "スタイルを保存できませんでした。"));
        return 1;
    }
    // The reload reads back what was just written. A store that cannot give it back (locked
    // again, damage found on the way) or gives back something else would replace the user's
    // work with other values: then the working copy stays and the user is told.
    StyleValues stored;
    // The read goes into a copy so that app stays untouched if the check below fails. On success
    // app takes over the window values and folders stored for this slot, none of which SaveStyle
    // has written itself.
    AppState readApp = app;
    ReadOutcome outcome = ReadStyleRecord(store, n, hooks, stored, readApp);
    if (outcome != ReadOutcome::Clean || !ReadsBackAsWritten(style.work, stored)) {
        ShowError(store.ui, UiTextCp932("lumeko::Settings", "スタイルを保存しましたが、保存した値を読み戻せませんでした。"
                                                            "\n編集中のスタイルはそのまま残します。"));
        return 1;
    }
    // The slot has just been written and read back in full, so its contents are known again and
    // SaveStyleWindowState may write to it.
    store.unreadStyles.erase(n);
    app = readApp;
    // What is applied are the values read back, so the working and saved copies agree again and
    // hold texts as the store cut them.
    ApplyStyleRecord(stored, n, style, hooks);
    return 0;
}

int SaveStyleWindowState(SettingsStore& store, int n, const AppState& app) {
    if (store.unreadStyles.count(n)) return 1;  // the stored values were never read
    StoreOperation op(store, Mode::Write);
    SettingsKey key = CreateSettingsKey(store, StyleKeyName(n));
    int failed = key.Valid() ? 0 : 1;
    // Only the window values and the two folders are written. The style fields in the same key are
    // left alone, so unsaved edits to the style do not slip into the store this way.
    for (const WindowValue& w : kWindowValues) failed |= WriteSettingDword(key, w.name, app.*w.field);
    failed |= WriteText(key, "OpenFileDir", app.OpenFileDir);
    failed |= WriteText(key, "PdfFileDir", app.PdfFileDir);
    CloseSettingsKey(key);
    if (failed) op.Abort();
    return op.Commit() && !failed ? 0 : 1;
}

bool StyleValueStored(SettingsStore& store, int n, std::string_view name) {
    const StyleField* f = FindStyleField(name);
    // A name that is not in the table of style fields counts as not stored.
    if (!f) return false;
    const std::string keyName = StyleKeyName(n);
    StoreOperation op(store, Mode::Read);
    SettingsKey key = OpenSettingsKey(store, keyName);
    if (f->group != StyleGroup::Identity) key = OpenSettingsSubkey(key, GroupKeyName(f->group));
    // As the reads take it: registry data beyond what they query falls back to the INI file.
    uint32_t length = 0;
    // Without a buffer the call reports just the length, so it can succeed for data of any size.
    // The second condition brings in the limit that the reads have through their buffer.
    const bool inRegistry = RegQueryValue(key.key, f->name, nullptr, nullptr, &length) == RegStatus::Ok &&
                            length <= kRegQuerySize;
    CloseSettingsKey(key);
    return inRegistry || FindIniEntry(store.ini.File(), keyName, f->name) != nullptr;
}

void ReadStyleSummary(SettingsStore& store, int n, char (&name)[kStyleTextSize],
                      char (&patterns)[kStyleTextSize]) {
    const std::string keyName = StyleKeyName(n);
    StoreOperation op(store, Mode::Read);
    SettingsKey key = OpenSettingsKey(store, keyName);
    std::memset(name, 0, sizeof name);
    std::memset(patterns, 0, sizeof patterns);
    // A slot without a stored name shows its key name instead, for example "STYLE3" for slot 3.
    ReadSettingText(key, keyName, "StyleName", name, kStyleTextSize, keyName);
    ReadSettingText(key, keyName, "Extension", patterns, kStyleTextSize, "");
    CloseSettingsKey(key);
}

std::vector<int> StoredStyleSlots(SettingsStore& store, int below) {
    // The set drops duplicates and keeps the order, so a slot found in both the registry and the
    // INI file is returned once and the result ascends.
    std::set<int> slots;
    // "STYLE" in any case and the number as StyleKeyName writes it (no sign, no leading zero).
    auto take = [&](std::string_view name) {
        // At least one and at most ten characters may follow "STYLE". Ten digits cannot overflow
        // the int64_t they are added up in.
        if (name.size() <= 5 || name.size() > 15 || FoldRegName(name.substr(0, 5)) != "style") return;
        const std::string_view digits = name.substr(5);
        // "STYLE0" passes but "STYLE07" does not, because StyleKeyName(7) is "STYLE7" and a load
        // of slot 7 would not look under the other name.
        if (digits.size() > 1 && digits[0] == '0') return;
        int64_t n = 0;
        for (char ch : digits) {
            if (ch < '0' || ch > '9') return;
            n = n * 10 + (ch - '0');
        }
        // As below is an int, a number that passes this test also fits the cast. 9999999999 is
        // held by n but is dropped here.
        if (n < below) slots.insert(static_cast<int>(n));
    };
    {
        StoreOperation op(store, Mode::Read);
        SettingsKey root = OpenSettingsKey(store, "");
        // The same level also holds keys such as "Default" and "Option", which take turns away.
        for (const std::string& name : RegEnumKeys(root.key)) take(name);
        CloseSettingsKey(root);
    }
    // Slots that exist only in the INI file count as well, since the reads of a style fall back to
    // it value by value.
    for (const IniSection& section : store.ini.File().sections) take(section.name);
    return {slots.begin(), slots.end()};
}

namespace {

// The full text of a typed field as the store holds it in `key`: its CP932 value and the full
// text beside it.
std::string ReadTypedText(const SettingsKey& key, std::string_view section, const char* fieldName,
                          std::string_view defaultValue) {
    // The result is used without a check, so fieldName must be the name of a style field. The
    // blank StyleValues below is scratch space, because the text helpers work on a whole record.
    const StyleField& f = *FindStyleField(fieldName);
    StyleValues v;
    ReadSettingText(key, section, f.name, TextAt(v, f), kStyleTextSize, defaultValue);
    if (f.fullName &&
        !AdoptFullTextAt(v, f, ReadSettingString(key, section, f.fullName, "", kFullTextSize)))
        AdoptFullTextAt(v, f, ReadSettingString(key, section, f.name, "", kFullTextSize));
    return FullTextAt(v, f);
}

}  // namespace

StyleSummaryText ReadStyleSummaryText(SettingsStore& store, int n) {
    const std::string keyName = StyleKeyName(n);
    StoreOperation op(store, Mode::Read);
    SettingsKey key = OpenSettingsKey(store, keyName);
    StyleSummaryText summary{ReadTypedText(key, keyName, "StyleName", keyName),
                             ReadTypedText(key, keyName, "Extension", "")};
    CloseSettingsKey(key);
    return summary;
}

// valueName must name a style field, as ReadTypedText requires, and is looked up in the style's
// Header subkey.
std::string ReadStyleFormText(SettingsStore& store, int n, const char* valueName) {
    const std::string keyName = StyleKeyName(n);
    StoreOperation op(store, Mode::Read);
    SettingsKey key = OpenSettingsKey(store, keyName);
    SettingsKey header = OpenSettingsSubkey(key, "Header");
    std::string form = ReadTypedText(header, keyName, valueName, "");
    CloseSettingsKey(header);
    CloseSettingsKey(key);
    return form;
}

// Gives only the field's own bytes, cut to the buffer, and does not look at the full text kept
// beside it as ReadStyleFormText does.
void ReadStyleForm(SettingsStore& store, int n, std::string_view valueName,
                   char (&form)[kStyleTextSize]) {
    const std::string keyName = StyleKeyName(n);
    StoreOperation op(store, Mode::Read);
    SettingsKey key = OpenSettingsKey(store, keyName);
    SettingsKey header = OpenSettingsSubkey(key, "Header");
    std::memset(form, 0, sizeof form);
    ReadSettingText(header, keyName, valueName, form, kStyleTextSize, "");
    CloseSettingsKey(header);
    CloseSettingsKey(key);
}

// ---- Options and application state --------------------------------------------------------

namespace {

// These are INI section names. In the registry the same values lie under "Default" and under
// "Option" with its subkeys "ToolBar" and "HeaderMacro", so the two sets of names are not
// interchangeable.
const char kAppSection[] = "Lumeko";
const char kOptionSection[] = "OPTION";
const char kToolBarSection[] = "TOOLBAR";
const char kMacroSection[] = "MACRO";

// Stored names count from 1: index 0 is "RecentFile1".
std::string RecentName(int i) { return "RecentFile" + std::to_string(i + 1); }

}  // namespace

void LoadAppState(SettingsStore& store, AppState& app, ProgramOptions& options) {
    // A missing value goes back to the built-in default, not to what app held before the call.
    const AppState defaults;
    {
        StoreOperation op(store, Mode::Read);
        SettingsKey key = OpenSettingsKey(store, "Default");
        for (const WindowValue& w : kWindowValues)
            app.*w.field = ReadSettingInt(key, kAppSection, w.name, defaults.*w.field);
        app.StyleNumber = ReadSettingInt(key, kAppSection, "StyleNumber", defaults.StyleNumber);
        app.CurrentStyle = app.StyleNumber;
        app.OpenFileDir = ReadSettingString(key, kAppSection, "OpenFileDir", "");
        app.PdfFileDir = ReadSettingString(key, kAppSection, "PdfFileDir", "");
        for (int i = 0; i < kRecentFileCount; ++i)
            app.RecentFile[i] = ReadSettingString(key, kAppSection, RecentName(i), "");
        CloseSettingsKey(key);
        // This is called while op is still open, so the operation inside LoadOptions joins it and
        // the Busy on the next line covers the options too.
        LoadOptions(store, options);
        store.appStateUnread = op.Busy();
    }
}

int SaveAppState(SettingsStore& store, const AppState& app) {
    // Recent files and the rest, lost to a lock at start-up, must not be overwritten at exit.
    if (store.appStateUnread) return 1;
    StoreOperation op(store, Mode::Write);
    SettingsKey key = CreateSettingsKey(store, "Default");
    int failed = key.Valid() ? 0 : 1;
    for (const WindowValue& w : kWindowValues) failed |= WriteSettingDword(key, w.name, app.*w.field);
    failed |= WriteSettingDword(key, "StyleNumber", app.StyleNumber);
    failed |= WriteText(key, "OpenFileDir", app.OpenFileDir);
    failed |= WriteText(key, "PdfFileDir", app.PdfFileDir);
    // Every slot is written, empty ones included, so a file that has dropped out of the list is
    // also overwritten in the store.
    for (int i = 0; i < kRecentFileCount; ++i)
        failed |= WriteText(key, RecentName(i), app.RecentFile[i]);
    CloseSettingsKey(key);
    if (failed) op.Abort();
    return op.Commit() && !failed ? 0 : 1;
}

void LoadOptions(SettingsStore& store, ProgramOptions& options) {
    const ProgramOptions defaults;
    StoreOperation op(store, Mode::Read);
    SettingsKey key = OpenSettingsKey(store, "Option");
    options.Editor = ReadSettingString(key, kOptionSection, "Editor", defaults.Editor);
    for (const OptionValue& o : kOptionValues)
        options.*o.field = ReadSettingInt(key, kOptionSection, o.name, defaults.*o.field);
    // Every slot is a row of the style lists: a count typed far too large must not stop the
    // program walking them.
    options.MaxStyleNumber = std::min(options.MaxStyleNumber, kMaxStyleCount);

    SettingsKey toolBar = OpenSettingsSubkey(key, "ToolBar");
    for (const ToolBarValue& t : kToolBarValues)
        options.ToolBar.*t.field =
            ReadSettingInt(toolBar, kToolBarSection, t.name, defaults.ToolBar.*t.field);
    CloseSettingsKey(toolBar);

    SettingsKey macros = OpenSettingsSubkey(key, "HeaderMacro");
    for (int i = 0; i < kBodyReferenceCount; ++i) {
        BodyReference& r = options.HeaderMacro[i];
        const BodyReference& d = defaults.HeaderMacro[i];
        std::memset(r.Keyword, 0, sizeof r.Keyword);
        ReadSettingText(macros, kMacroSection, MacroName("Keyword#", i), r.Keyword, kKeywordSize,
                        "");
        // For the first macro this tries "Keyword#AUtf8". If AdoptFullKeyword does not take that
        // text, the longer form of "Keyword#A" itself is tried, in the same order as for the texts
        // of a style.
        if (!AdoptFullKeyword(r, ReadSettingString(macros, kMacroSection,
                                                   MacroName("Keyword#", i) + "Utf8", "",
                                                   sizeof r.KeywordFull)))
            AdoptFullKeyword(r, ReadSettingString(macros, kMacroSection, MacroName("Keyword#", i),
                                                  "", sizeof r.KeywordFull));
        for (const MacroValue& m : kMacroValues)
            r.*m.field = ReadSettingInt(macros, kMacroSection, MacroName(m.prefix, i), d.*m.field);
    }
    CloseSettingsKey(macros);
    CloseSettingsKey(key);
}

int SaveOptions(SettingsStore& store, const ProgramOptions& options) {
    bool committed;
    int failed;
    {
        StoreOperation op(store, Mode::Write);
        SettingsKey key = CreateSettingsKey(store, "Option");
        failed = key.Valid() ? 0 : 1;
        failed |= WriteText(key, "Editor", options.Editor);
        for (const OptionValue& o : kOptionValues)
            failed |= WriteSettingDword(key, o.name, options.*o.field);

        SettingsKey toolBar = CreateSettingsSubkey(key, "ToolBar");
        failed |= toolBar.Valid() ? 0 : 1;
        for (const ToolBarValue& t : kToolBarValues)
            failed |= WriteSettingDword(toolBar, t.name, options.ToolBar.*t.field);
        CloseSettingsKey(toolBar);

        SettingsKey macros = CreateSettingsSubkey(key, "HeaderMacro");
        failed |= macros.Valid() ? 0 : 1;
        for (int i = 0; i < kBodyReferenceCount; ++i) {
            const BodyReference& r = options.HeaderMacro[i];
            char keyword[kKeywordSize];
            // Only the text up to the NUL is taken over, so the stored array does not depend on
            // what lies behind it in r.Keyword.
            NormalizedField(r.Keyword, keyword);
            failed |= WriteSettingSz(macros, MacroName("Keyword#", i), keyword, kKeywordSize);
            failed |= WriteFullText(macros, MacroName("Keyword#", i) + "Utf8", StoredFullKeyword(r));
            for (const MacroValue& m : kMacroValues)
                failed |= WriteSettingDword(macros, MacroName(m.prefix, i), r.*m.field);
        }
        CloseSettingsKey(macros);
        CloseSettingsKey(key);
        // As in SaveStyle, Commit can return true after Abort, so the next line has to test
        // `failed` as well.
        if (failed) op.Abort();
        committed = op.Commit() && !failed;
    }
    if (!committed) {
        // The operation has ended with the block above, so the store is not held while the user is
        // being told.
        TellSaveFailed(store, UiText("lumeko::Settings", "設定を保存できませんでした。"));
        return 1;
    }
    return 0;
}

}  // namespace lumeko
