// The slot table behind handles: one per process, generations start at 1 so 0 means "never set".
#include "platform/object/handle.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ir {
namespace {
struct Slot {
    Referable* target = nullptr;
    uint32_t gen = 0;
};
struct Registry {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used
    std::vector<uint32_t> freeList;
    size_t live = 0;
};
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

Referable::Referable() {
    Registry& r = registry();
    if (r.freeList.empty()) {
        r.slots.push_back({});
        m_slot = uint32_t(r.slots.size() - 1);
    } else {
        m_slot = r.freeList.back();
        r.freeList.pop_back();
    }
    Slot& s = r.slots[m_slot];
    s.gen += 1;
    if (s.gen == 0) s.gen = 1;
    s.target = this;
    m_gen = s.gen;
    ++r.live;
}

Referable::~Referable() {
    Registry& r = registry();
    Slot& s = r.slots[m_slot];
    s.target = nullptr;
    s.gen += 1;  // every handle to the old generation now reads empty
    if (s.gen == 0) s.gen = 1;
    r.freeList.push_back(m_slot);
    --r.live;
}

Referable* resolveRef(uint32_t slot, uint32_t gen) noexcept {
    Registry& r = registry();
    if (slot >= r.slots.size()) return nullptr;
    const Slot& s = r.slots[slot];
    return s.gen == gen ? s.target : nullptr;
}

size_t liveReferableCount() noexcept { return registry().live; }

// --- the block pools behind Referable's new and delete ----------------------------------------

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address checker sees each block on its own
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr size_t kGrain = 16;                  // block sizes are multiples of this (and aligned to it)
constexpr size_t kLargestPooled = 64 * kGrain;  // bigger things go to the general allocator

struct FreeBlock {
    FreeBlock* next;
};
// One size of block: blocks given back are reused first (last freed, first reused), then the
// current chunk is carved in address order; chunks grow with the pool, up to 1 MiB.
struct BlockPool {
    FreeBlock* free = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    size_t carved = 0;
};
struct Pools {
    std::mutex mutex;  // objects are made on the main thread; the lock is cheap insurance
    BlockPool bySize[kLargestPooled / kGrain];
};
Pools& pools() {
    static Pools* p = new Pools;  // never destroyed: blocks may be freed during static teardown
    return *p;
}
size_t poolIndex(size_t size) { return (std::max<size_t>(size, 1) + kGrain - 1) / kGrain - 1; }
}  // namespace

void* Referable::operator new(size_t size) {
    if (!kPooled || size > kLargestPooled) return ::operator new(size);
    const size_t index = poolIndex(size), block = (index + 1) * kGrain;
    Pools& ps = pools();
    std::lock_guard lock(ps.mutex);
    BlockPool& p = ps.bySize[index];
    if (FreeBlock* f = p.free) {
        p.free = f->next;
        return f;
    }
    if (p.next == p.end) {
        const size_t bytes = std::clamp<size_t>(p.carved * block, 4096, size_t(1) << 20) / block * block;
        p.next = static_cast<char*>(::operator new(bytes, std::align_val_t(kGrain)));
        p.end = p.next + bytes;
    }
    void* out = p.next;
    p.next += block;
    ++p.carved;
    return out;
}

void Referable::operator delete(void* ptr, size_t size) noexcept {
    if (!ptr) return;
    if (!kPooled || size > kLargestPooled) return ::operator delete(ptr);
    Pools& ps = pools();
    std::lock_guard lock(ps.mutex);
    BlockPool& p = ps.bySize[poolIndex(size)];
    p.free = new (ptr) FreeBlock{p.free};
}

}  // namespace ir
