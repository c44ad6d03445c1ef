#include "window/list_generation.h"

#include <gtest/gtest.h>

namespace {

struct NewerCase {
    const char* name;
    Generation a, b;
    bool newer;
};

// A load or a list numbered after the count wrapped is still the newer one.
TEST(IsNewer, HoldsTheOrderAcrossTheWrap) {
    const NewerCase cases[] = {
        {"next", 2, 1, true},
        {"previous", 1, 2, false},
        {"itself", 7, 7, false},
        {"first after the wrap", 1, 0xFFFFFFFFu, true},
        {"last before the wrap", 0xFFFFFFFFu, 1, false},
        {"just under half the range ahead", 0x7FFFFFFFu, 0, true},
        {"half the range ahead", 0x80000000u, 0, false},
    };
    for (const NewerCase& c : cases) EXPECT_EQ(c.newer, IsNewer(c.a, c.b)) << c.name;
}

}  // namespace
