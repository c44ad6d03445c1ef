/*
 * Checks that RunGuarded gives the second callable's result when the first throws, and otherwise
 * the first's own.
 */
#include "lyrics/guard.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(RunGuarded, AnyExceptionGivesTheFailureResult) {
    EXPECT_EQ(-1, RunGuarded([]() -> int { throw std::bad_alloc(); }, [] { return -1; }));
    EXPECT_EQ(-1, RunGuarded([]() -> int { throw std::runtime_error("x"); }, [] { return -1; }));
    // An int derives from no exception class, so only a catch-all passes.
    EXPECT_EQ(-1, RunGuarded([]() -> int { throw 7; }, [] { return -1; }));
}

TEST(RunGuarded, WithoutAnExceptionTheBodysResultAndNoFailure) {
    bool failed = false;
    EXPECT_EQ(5, RunGuarded([] { return 5; }, [&] { failed = true; return -1; }));
    EXPECT_FALSE(failed);
}

}  // namespace
