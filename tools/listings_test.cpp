// lumeko-inspect's listings of the bundled sample, whole and byte for byte: others read them, so
// any change of their format or content shows here. The expected listings are in
// tools/testdata/ (the document path is relative, so the tool runs in the source folder).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/test_support.h"

namespace lumeko {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(InspectListingsTest, SampleListingsAreUnchanged) {
    struct Case {
        const char* expected;
        const char* args;
    };
    const Case cases[] = {
        {"sample-rows.txt", "rows --set Kinsoku=1 --set WordWrapping=1 --set Width=30"},
        {"sample-count.txt", "count --macro A=1,1,1,0,0"},
        {"sample-draw.txt",
         "draw --time 983750400 --set DoubleSide=1 --set Length=4 --set Dangumi=2 "
         "--set TextBorder=1 --set HeaderPrint=1 --set FooterPrint=1 --set LineNumber=1"},
        {"sample-draw-preview.txt",
         "draw --time 983750400 --preview 2 --scale 3 --set Length=4 --set Fukurotoji=2 "
         "--set HeaderPrint=1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        test::CommandRun run = test::RunCommand(std::string("cd ") + LUMEKO_SOURCE_DIR + " && " +
                                                LUMEKO_INSPECT + " " + k.args +
                                                " samples/sample-sjis.txt");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, ReadFile(std::string(LUMEKO_SOURCE_DIR) + "/tools/testdata/" + k.expected));
    }
}

}  // namespace
}  // namespace lumeko
