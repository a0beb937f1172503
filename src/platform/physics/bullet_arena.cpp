// Bullet's memory. Its bodies, shapes, broadphase proxies and tree nodes are small blocks made one
// at a time; from the general heap they land scattered among the scene's objects, and every walk
// of Bullet's tree or body lists misses the cache and the page tables at each step once the crowd
// outgrows them. Here they come from one arena in the order they are made (a character's blocks
// lie together, the tree's nodes in few pages), and a block Bullet frees is kept for the next of
// its size. Blocks larger than the arena's sizes (Bullet's growing arrays) come from the heap.
#include "platform/physics/bullet_arena.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kGrain = 16;            // every block starts on this, as Bullet's SIMD types need
constexpr size_t kLargestPooled = 2048;  // bytes
constexpr size_t kChunk = size_t{1} << 20;
constexpr uint32_t kMark = 0xB7A4E11Au;  // tells the arena's blocks from any made before it
constexpr uint32_t kFromHeap = 0;

// Just before every block: its size class (kFromHeap for a heap block) and, for a heap block, how
// far before the header the heap's allocation starts.
struct alignas(kGrain) Header {
    uint32_t mark;
    uint32_t sizeClass;
    uint32_t heapOffset;
    uint32_t unused;
};
static_assert(sizeof(Header) == kGrain);

struct FreeBlock {
    FreeBlock* next;
};

struct Arena {
    std::mutex lock;
    std::array<FreeBlock*, kLargestPooled / kGrain + 1> free{};  // by size class, header first
    char* at = nullptr;  // the unused rest of the newest chunk
    char* end = nullptr;
};

Arena& TheArena() {
    // Never destroyed: Bullet objects may be freed by other static destructors at exit.
    static Arena* arena = new Arena;
    return *arena;
}

void* FromHeap(size_t size, size_t alignment) {
    // The header sits just before the block, which keeps the alignment asked for.
    const size_t before = alignment < kGrain ? kGrain : alignment;
    const size_t total = (before + size + before - 1) / before * before;
    char* raw = static_cast<char*>(std::aligned_alloc(before, total));
    if (!raw) return nullptr;
    char* block = raw + before;
    auto* h = reinterpret_cast<Header*>(block) - 1;
    *h = Header{kMark, kFromHeap, static_cast<uint32_t>(before - sizeof(Header)), 0};
    return block;
}

void* Allocate(size_t size, int alignment) {
    const size_t align = alignment > 0 ? static_cast<size_t>(alignment) : kGrain;
    if (size > kLargestPooled || align > kGrain) return FromHeap(size, align);
    const size_t sizeClass = size == 0 ? 1 : (size + kGrain - 1) / kGrain;
    Arena& a = TheArena();
    std::lock_guard<std::mutex> guard(a.lock);
    char* start;
    if (FreeBlock* f = a.free[sizeClass]) {
        a.free[sizeClass] = f->next;
        start = reinterpret_cast<char*>(f);
    } else {
        const size_t need = sizeof(Header) + sizeClass * kGrain;
        if (static_cast<size_t>(a.end - a.at) < need) {
            // The rest of the old chunk is left unused: at most one block's worth.
            a.at = static_cast<char*>(std::aligned_alloc(64, kChunk));
            if (!a.at) {
                a.end = nullptr;
                return nullptr;
            }
            a.end = a.at + kChunk;
        }
        start = a.at;
        a.at += need;
    }
    *reinterpret_cast<Header*>(start) = Header{kMark, static_cast<uint32_t>(sizeClass), 0, 0};
    return start + sizeof(Header);
}

void Free(void* block) {
    if (!block) return;
    auto* h = static_cast<Header*>(block) - 1;
    if (h->mark != kMark) {
        // Made by Bullet's own allocator before the arena was in use: it keeps the heap's
        // address just before the block.
        std::free(static_cast<void**>(block)[-1]);
        return;
    }
    if (h->sizeClass == kFromHeap) {
        h->mark = 0;
        std::free(reinterpret_cast<char*>(h) - h->heapOffset);
        return;
    }
    const uint32_t sizeClass = h->sizeClass;  // the free list's link goes over the header
    Arena& a = TheArena();
    std::lock_guard<std::mutex> guard(a.lock);
    auto* f = reinterpret_cast<FreeBlock*>(h);
    f->next = a.free[sizeClass];
    a.free[sizeClass] = f;
}
}  // namespace

void UseBulletArena() {
    if constexpr (kSanitized) return;
    static const bool once = [] {
        btAlignedAllocSetCustomAligned(Allocate, Free);
        return true;
    }();
    (void)once;
}
