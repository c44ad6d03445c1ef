// The Wine test program. Besides the tests it has helper modes in which it runs as
// another process that a test needs (for example one that holds a hotkey).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "host_folder.h"

namespace {

// The test pack's run-tests.cmd adds up what each program passed and failed; it names
// the file through POMERY_TEST_TALLY. A test's child run (its own host folder) counts
// in its parent's result, not here.
void WriteTally(const ::testing::UnitTest& run) {
    const char* path = getenv("POMERY_TEST_TALLY");
    if (path == nullptr || *path == '\0' || IsTestChild()) return;
    FILE* tally = fopen(path, "w");
    if (tally == nullptr) return;
    fprintf(tally, "%d %d\n", run.successful_test_count(), run.failed_test_count());
    fclose(tally);
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode;
    if (RunHelperMode(argc, argv, &exitCode)) return exitCode;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    WriteTally(*::testing::UnitTest::GetInstance());
    MarkChildFinished();
    return result;
}
