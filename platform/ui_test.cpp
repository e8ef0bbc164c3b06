// The texts of messages: places filled in their order whatever order a translation gives them,
// and the translator the shell installs, with the Japanese source standing without one.
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lumeko {
namespace {

TEST(FillIn, FillsEachPlaceWithItsValueInTheTextsOrder) {
    struct Case {
        const char* text;
        std::initializer_list<std::string_view> values;
        const char* expected;
    };
    const Case cases[] = {
        {"[%1] cannot be printed.\n%2", {"a.txt", "disk full"}, "[a.txt] cannot be printed.\ndisk full"},
        {"%2 then %1", {"one", "two"}, "two then one"},  // a translation may reorder them
        {"%1%1", {"x"}, "xx"},
        {"%1 and %3", {"a", "b"}, "a and %3"},  // a place without a value stays
        {"100% sure, %1", {"yes"}, "100% sure, yes"},
        {"ends in %", {"x"}, "ends in %"},
        {"%1", {"%2"}, "%2"},  // a value is never read for places
        {"%1", {""}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FillIn(c.text, c.values), c.expected) << c.text;
}

std::string Shouting(const char* context, const char* source) {
    return std::strcmp(context, "lumeko::Ui") == 0 ? "LUMEKO ERROR" : std::string("<") + source + ">";
}

TEST(UiText, TheSourceStandsUntilATranslatorIsInstalled) {
    SetTextTranslator(nullptr);
    EXPECT_EQ(UiText("lumeko::Settings", "設定を保存できませんでした。"), "設定を保存できませんでした。");
    EXPECT_EQ(UiTextCp932("lumeko::Settings", "設定"), "\x90\xdd\x92\xe8");
    EXPECT_EQ(ErrorCaption(), kErrorCaption);

    SetTextTranslator(&Shouting);
    EXPECT_EQ(UiText("lumeko::Settings", "x"), "<x>");
    EXPECT_EQ(ErrorCaption(), "LUMEKO ERROR");
    SetTextTranslator(nullptr);
}

}  // namespace
}  // namespace lumeko
