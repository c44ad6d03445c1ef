// A fuzz target's check of what must hold: a failure aborts, which libFuzzer reports
// with the input that broke it.
#pragma once

#include <cstdlib>

inline void Require(bool condition) {
    if (!condition) abort();
}
