// Counts every allocation of the benchmark or test program that includes it, so a frame that
// allocates shows in the figures. It replaces the global new and delete: include it in exactly one
// file of a program. The sanitizer build keeps its own operator new (and puts every sequence frame
// on the heap to check it), so there nothing is replaced and kCountsAllocations is false. GCC
// pairs the inlined replacement delete with the built-in new and warns about free(); the pair
// below is malloc/free on both sides.
//
// With BRAKKA_ALLOC_TRACE=FILE in the environment, a benchmark that wraps its steady frames in
// AllocationTrace::Start()/Stop() also records where those frames allocate (a call stack per
// allocation, into a fixed buffer so the trace itself allocates nothing) and writes the stacks,
// grouped and counted, to FILE as module+offset lines; scripts/alloc-sites resolves them.
#pragma once

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

inline std::atomic<long> gAllocations{0};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif

namespace AllocationTrace {

constexpr int kDepth = 24;
constexpr int kCapacity = 1 << 16;

struct Stack {
    void* frames[kDepth];
    int depth;
};

inline Stack gStacks[kCapacity];
inline std::atomic<int> gRecorded{0};
inline std::atomic<bool> gOn{false};
inline thread_local bool tInside = false;  // backtrace() itself may allocate on first use

inline void Record() {
    if (tInside) return;
    tInside = true;
    const int i = gRecorded.fetch_add(1, std::memory_order_relaxed);
    if (i < kCapacity) gStacks[i].depth = backtrace(gStacks[i].frames, kDepth);
    tInside = false;
}

inline const char* OutputPath() {
    return std::getenv("BRAKKA_ALLOC_TRACE");
}

// Starts recording when the environment asks for a trace.
inline void Start() {
    if (!OutputPath()) return;
    void* warm[2];
    backtrace(warm, 2);  // loads the unwinder before recording starts
    gOn.store(true);
}

// Stops recording and appends the recorded stacks, most frequent first, to the trace file.
inline void Stop(const char* label) {
    if (!gOn.exchange(false)) return;
    const int n = std::min(gRecorded.exchange(0), kCapacity);
    std::FILE* out = std::fopen(OutputPath(), "a");
    if (!out) return;
    std::fprintf(out, "== %s: %d allocations traced\n", label, n);
    static int order[kCapacity];
    for (int i = 0; i < n; ++i) order[i] = i;
    auto same = [](const Stack& a, const Stack& b) {
        return a.depth == b.depth && std::memcmp(a.frames, b.frames, sizeof(void*) * a.depth) == 0;
    };
    auto less = [](const Stack& a, const Stack& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        return std::memcmp(a.frames, b.frames, sizeof(void*) * a.depth) < 0;
    };
    std::sort(order, order + n, [&](int a, int b) { return less(gStacks[a], gStacks[b]); });
    static int groupStart[kCapacity], groupSize[kCapacity];
    int groups = 0;
    for (int i = 0; i < n; ++i)
        if (i == 0 || !same(gStacks[order[i]], gStacks[order[i - 1]])) {
            groupStart[groups] = i;
            groupSize[groups++] = 1;
        } else {
            ++groupSize[groups - 1];
        }
    static int byCount[kCapacity];
    for (int g = 0; g < groups; ++g) byCount[g] = g;
    std::sort(byCount, byCount + groups, [](int a, int b) { return groupSize[a] > groupSize[b]; });
    for (int k = 0; k < groups; ++k) {
        const Stack& s = gStacks[order[groupStart[byCount[k]]]];
        std::fprintf(out, "-- %d x\n", groupSize[byCount[k]]);
        for (int f = 1; f < s.depth; ++f) {  // past operator new (Record is inlined into it)
            Dl_info info{};
            if (dladdr(s.frames[f], &info) && info.dli_fname) {
                // A return address points after the call: step back into it.
                const auto offset =
                    reinterpret_cast<char*>(s.frames[f]) - static_cast<char*>(info.dli_fbase) - 1;
                std::fprintf(out, "%s 0x%tx\n", info.dli_fname, offset);
            }
        }
    }
    std::fclose(out);
}

}  // namespace AllocationTrace

#if !defined(__SANITIZE_ADDRESS__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (AllocationTrace::gOn.load(std::memory_order_relaxed)) AllocationTrace::Record();
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif
