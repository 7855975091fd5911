#include "platform/base/block_pool.h"

#include <array>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TT_POOL_ASAN 1
#endif
#endif

#ifdef TT_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A block on a free list is poisoned, so a routine frame touched after its
// routine ended is still reported, until the block is handed out again. The
// list's link sits in a header before the block, left readable, so the leak
// checker still sees the blocks on the list as reachable.
#define TT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
constexpr std::size_t kHeader = alignof(std::max_align_t);
#else
#define TT_POISON(p, n) ((void)(p), (void)(n))
#define TT_UNPOISON(p, n) ((void)(p), (void)(n))
constexpr std::size_t kHeader = 0;
#endif

namespace tt::block_pool {
namespace {

constexpr std::size_t kGranule = 64;  // class step, a multiple of every fundamental alignment
constexpr std::size_t kClasses = 64;  // so blocks up to 4 KiB are pooled; larger go to the heap
constexpr std::size_t kLargest = kGranule * kClasses;
static_assert(kGranule % alignof(std::max_align_t) == 0);

struct FreeBlock {
    FreeBlock* next;
};

// Plain pointers with no destructor: the lists stay usable while statics of
// other files (an engine kept in a global) are torn down at exit.
std::array<FreeBlock*, kClasses> gFree{};
std::size_t gFreeCount = 0;

std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGranule;
}

}  // namespace

std::size_t BlockSize(std::size_t size) {
    return size > kLargest ? size : (ClassOf(size) + 1) * kGranule;
}

void* Allocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* b = gFree[c]) {
        gFree[c] = b->next;
        --gFreeCount;
        unsigned char* block = reinterpret_cast<unsigned char*>(b) + kHeader;
        TT_UNPOISON(block, BlockSize(size));
        return block;
    }
    return static_cast<unsigned char*>(::operator new(kHeader + BlockSize(size))) + kHeader;
}

void Release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    const std::size_t c = ClassOf(size);
    TT_POISON(block, BlockSize(size));
    auto* b = reinterpret_cast<FreeBlock*>(static_cast<unsigned char*>(block) - kHeader);
    b->next = gFree[c];
    gFree[c] = b;
    ++gFreeCount;
}

std::size_t freeBlocks() {
    return gFreeCount;
}

}  // namespace tt::block_pool
