// Counts heap allocations made through the global operator new in this executable.
#pragma once

#include <cstddef>

size_t HeapAllocationCount();
