// Counts every allocation of the benchmark program that includes it, so a frame that allocates
// shows in the figures. It replaces the global new and delete: include it in exactly one file of
// a program. GCC pairs the inlined replacement delete with the built-in new and warns about
// free(); the pair below is malloc/free on both sides.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> gAllocations{0};

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
