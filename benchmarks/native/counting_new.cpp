/*
 * Replaces the global operator new and delete with malloc and free and adds one to a shared atomic
 * counter per request; callers subtract two readings to get the allocations between them.
 */
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> allocationCount{0};
}

size_t HeapAllocationCount() { return allocationCount.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would read as failure here.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
