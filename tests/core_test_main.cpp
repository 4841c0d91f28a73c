#include <gtest/gtest.h>

#include <optional>

#include "CrashChild.h"

// The core test program is also the child the crash tests start where there is no fork.
int main(int argc, char** argv) {
    if (const std::optional<int> code = korvani::RunAsCrashChild(argc, argv)) return *code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
