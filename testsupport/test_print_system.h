// The tests' own print system: CTest starts a CUPS scheduler of their own before the tests
// that print (scripts/start-services.sh) and points CUPS_SERVER at it, so that no test ever
// reaches the machine's scheduler or its queues. Its queues' backend stores every job it
// receives, as "job<id>-copies<n>-<title>", in the capture folder.
#pragma once

#include <cstdlib>
#include <string>

namespace lumeko::test {

// The raw queue that stores each job's PDF unchanged.
inline constexpr char kTestQueue[] = "LumekoTest";

// The capture folder (LUMEKO_CUPS_CAPTURE); empty when the test print system is not set up,
// and a test that needs it then skips.
inline std::string CaptureFolder() {
    const char* env = std::getenv("LUMEKO_CUPS_CAPTURE");
    return env ? env : "";
}

}  // namespace lumeko::test
