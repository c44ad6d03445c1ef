// The Wine test program. Besides the tests it has helper modes in which it runs as
// another process that a test needs (for example one that holds a hotkey).
#include <gtest/gtest.h>

#include "host_folder.h"

int main(int argc, char** argv) {
    int exitCode;
    if (RunHelperMode(argc, argv, &exitCode)) return exitCode;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
