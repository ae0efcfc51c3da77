// The slot table behind handles: one per process, generations start at 1 so 0 means "never set".
#include "platform/object/handle.h"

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

}  // namespace ir
