// lumeko-inspect store: the settings store seen from the command line. "store dump" prints the
// whole key tree with every value's type and exact bytes; "store style" prints the style that
// --home, --style and --set make. This file also supplies the store-backed style loading of the
// other commands (--home, --style).
//
// Dump format: one "[PATH]" line per key, PATH being the key's path below the application key
// (HKEY_CURRENT_USER\Software\Ondrilo\Lumeko) with backslashes, e.g. [STYLE0\Layout]; each is
// followed by one "NAME TYPE HEX" line per value (TYPE dword, binary or sz; HEX every data byte
// as two lowercase hex digits, nothing between them, "" printed as nothing after the blank).
// Keys are listed depth first, a key before its subkeys; keys and values in case-insensitive
// name order (names compared byte by byte after ASCII letters are folded to lower case).
// Values of the application key itself, if any, come first under "[]".
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/config_dir.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "settings/store.h"
#include "model/style_fields.h"
#include "tools/inspect.h"

namespace lumeko::inspect {

namespace {

std::string Home(const Options& options) { return options.home ? *options.home : ConfigDir(); }

std::string Hex(const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

void DumpValues(const RegKey& key) {
    for (const RegValue& v : RegEnumValues(key))
        std::printf("%s %s %s\n", v.name.c_str(), RegTypeName(v.type).c_str(), Hex(v.data).c_str());
}

void DumpKey(const RegKey& key, const std::string& path) {
    std::printf("[%s]\n", path.c_str());
    DumpValues(key);
    for (const std::string& name : RegEnumKeys(key))
        DumpKey(RegOpenKey(key, name), path.empty() ? name : path + "\\" + name);
}

int Dump(const Options& options) {
    std::string home = Home(options);
    if (home.empty()) return UsageError("no configuration folder: set --home, LUMEKO_HOME or HOME");
    StderrUi ui;
    Registry registry(home, ui);
    StoreTransaction txn(registry, StoreTransaction::Mode::Read);
    RegKey root = RegRootKey(txn);
    if (!root.Valid()) return 0;  // no database: an empty tree
    if (!RegEnumValues(root).empty()) {
        std::printf("[]\n");
        DumpValues(root);
    }
    for (const std::string& name : RegEnumKeys(root)) DumpKey(RegOpenKey(root, name), name);
    return 0;
}

int PrintStyle(const Options& options) {
    Style style;
    if (!BuildStyle(options, style)) return 2;
    StyleValues& v = style.work;
    for (size_t i = 0; i < kStyleFieldCount; ++i) {
        const StyleField& f = kStyleFields[i];
        switch (f.kind) {
            case FieldKind::Int32: std::printf("%s %d\n", f.name, Int32At(v, f)); break;
            case FieldKind::Int16: std::printf("%s %d\n", f.name, Int16At(v, f)); break;
            case FieldKind::Text:
                std::printf("%s %s\n", f.name,
                            Quote(std::string_view(TextAt(v, f), strnlen(TextAt(v, f), kStyleTextSize)))
                                .c_str());
                break;
        }
    }
    const std::pair<const char*, const StyleFont*> fonts[] = {
        {"TextFont", &v.TextFont}, {"HeaderFont", &v.HeaderFont}, {"FooterFont", &v.FooterFont}};
    for (const auto& [fontName, font] : fonts) {
        const char* at = reinterpret_cast<const char*>(font);
        for (size_t i = 0; i < kFontFieldCount; ++i) {
            const FontField& f = kFontFields[i];
            switch (f.kind) {
                case FontFieldKind::Int32: {
                    int32_t n;
                    std::memcpy(&n, at + f.offset, 4);
                    std::printf("%s.%s %d\n", fontName, f.name, n);
                    break;
                }
                case FontFieldKind::Int8:
                    std::printf("%s.%s %u\n", fontName, f.name,
                                static_cast<unsigned>(static_cast<uint8_t>(at[f.offset])));
                    break;
                case FontFieldKind::FaceName:
                    std::printf("%s.%s %s\n", fontName, f.name,
                                Quote(std::string_view(at + f.offset,
                                                       strnlen(at + f.offset, kFaceNameSize)))
                                    .c_str());
                    break;
            }
        }
    }
    return 0;
}

int RunStore(Options& options) {
    if (options.args.size() != 1) return UsageError("store: expected dump or style");
    if (options.args[0] == "dump") return Dump(options);
    if (options.args[0] == "style") return PrintStyle(options);
    return UsageError("store: unknown argument " + options.args[0]);
}

}  // namespace

// The style of every command: with --home or --style, slot --style (default 0) as the store at
// --home (default: the configuration folder) holds it, falling back to LUMEKO.INI and the
// defaults; with neither, the defaults of slot 0, so that a user's own settings never change
// what a command prints.
bool LoadStyleForInspect(const Options& options, Style& style, bool& encodingStored) {
    int slot = options.style.value_or(0);
    encodingStored = false;
    if (!options.home && !options.style) {
        style.work = DefaultStyleValues(slot, "");
        style.saved = style.work;
        return true;
    }
    std::string home = Home(options);
    if (home.empty()) {
        UsageError("no configuration folder: set --home, LUMEKO_HOME or HOME");
        return false;
    }
    StderrUi ui;
    SettingsStore store(home, ui);
    AppState app;
    LoadStyle(store, slot, style, app, StyleLoadHooks{});
    encodingStored = StyleValueStored(store, slot, "InputEncoding");
    return true;
}

}  // namespace lumeko::inspect

LUMEKO_INSPECT_COMMAND("store", "store dump|style [--home DIR] [--style N] [--set NAME=VALUE]...",
                       ::lumeko::inspect::RunStore);
