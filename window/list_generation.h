// Numbers that count up and wrap: the loads' numbers and the list's generations.
#pragma once

#include <cstdint>

// Counts up from 1; past 2^32 - 1 it wraps. Stays a plain 32-bit word, so that it
// travels in a message's wParam and in a highlight's word.
using Generation = uint32_t;

// `a` is newer when it lies ahead of `b` by less than half the range, so the order
// holds across the wrap; a number is not newer than itself.
constexpr bool IsNewer(Generation a, Generation b) { return static_cast<int32_t>(a - b) > 0; }
