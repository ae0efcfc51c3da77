// A uniform hash grid of axis-aligned boxes: where the physics keeps trigger volumes that stand
// on no body, so bodies find the volumes they may touch without Bullet's broadphase trees.
//
// Entries are boxes in world space under a stable slot. A query visits each entry whose box
// overlaps the query box once, in no particular order (callers sort what they keep). The cell
// size follows the entries' sizes (twice their mean largest extent); it is chosen again, and
// every entry binned again, whenever the count has doubled or halved since it was last chosen.
// An entry that would cover more than kMaxCells cells is kept in a short list every query
// visits instead, so one huge volume does not fill thousands of cells.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace ir::detail {

struct Box {
    glm::vec3 lo{0}, hi{0};
    bool overlaps(const Box& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z &&
               o.lo.z <= hi.z;
    }
};

// Cell key -> list index, open addressing with linear probing: one flat array for the lookups
// every query makes, where a node-based map would cost a cache miss per node. Neighbouring
// cells along x hash to neighbouring slots, so the lookups of bodies close together share
// cache lines.
class CellMap {
public:
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    const uint32_t* find(uint64_t key) const {
        if (m_slots.empty()) return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            if (m_slots[i].key == key) return &m_slots[i].value;
            if (m_slots[i].key == kEmpty) return nullptr;
        }
    }
    // The value under `key`, and whether it was just made (then set it).
    std::pair<uint32_t*, bool> insert(uint64_t key);
    void erase(uint64_t key);
    void clear() {
        m_slots.clear();
        m_size = 0;
        m_mask = 0;
    }

private:
    struct Slot {
        uint64_t key = kEmpty;
        uint32_t value = 0;
    };
    size_t slotOf(uint64_t key) const {
        const uint64_t x = key & 0x1fffffu, y = (key >> 21) & 0x1fffffu, z = key >> 42;
        return size_t(x + y * 0x9E3779B1u + z * 0x85EBCA77u) & m_mask;
    }
    void grow();
    std::vector<Slot> m_slots;
    size_t m_size = 0, m_mask = 0;
};

// The entries of one cell: a few in place (most cells hold one or two), the rest beside.
class CellList {
public:
    template <class F>
    void forEach(F&& f) const {
        for (uint32_t i = 0; i < m_n && i < kFew; ++i) f(m_few[i]);
        for (uint32_t v : m_more) f(v);
    }
    void push(uint32_t v);
    void erase(uint32_t v);
    bool empty() const { return m_n == 0; }

private:
    static constexpr uint32_t kFew = 3;
    uint32_t m_n = 0;
    uint32_t m_few[kFew] = {};
    std::vector<uint32_t> m_more;
};

class ZoneGrid {
public:
    static constexpr int kMaxCells = 64;

    // Takes a box in; returns its slot (slots of removed entries are reused).
    uint32_t add(const Box& box, void* user);
    void move(uint32_t slot, const Box& box);
    void remove(uint32_t slot);
    size_t size() const { return m_count; }
    float cellSize() const { return m_cell; }
    // Bumped by every add, move and remove: an answer kept from a query is still right while the
    // version and the query box are the same.
    uint64_t version() const { return m_version; }
    void touch() { ++m_version; }

    // Calls f(slot, user) for each entry whose box overlaps `box`, once each.
    template <class F>
    void query(const Box& box, F&& f) {
        const uint32_t mark = nextMark();
        auto visit = [&](uint32_t slot) {
            Entry& e = m_entries[slot];
            if (e.mark == mark) return;
            e.mark = mark;
            if (e.box.overlaps(box)) f(slot, e.user);
        };
        for (uint32_t slot : m_oversize) visit(slot);
        if (m_count == m_oversize.size()) return;  // nothing binned in cells
        Range r = rangeOf(box);
        if (r.cells() > std::max<long long>(kMaxCells, (long long)m_count)) {  // cheaper to test them all
            for (uint32_t slot = 0; slot < m_entries.size(); ++slot)
                if (m_entries[slot].user && !m_entries[slot].oversize) visit(slot);
            return;
        }
        for (int z = r.lo[2]; z <= r.hi[2]; ++z)
            for (int y = r.lo[1]; y <= r.hi[1]; ++y)
                for (int x = r.lo[0]; x <= r.hi[0]; ++x) {
                    const uint32_t* list = m_cells.find(key(x, y, z));
                    if (!list) continue;
                    m_lists[*list].forEach(visit);
                }
    }
    void* user(uint32_t slot) const { return m_entries[slot].user; }
    const Box& box(uint32_t slot) const { return m_entries[slot].box; }

private:
    struct Entry {
        Box box;
        void* user = nullptr;  // nullptr: a free slot
        uint32_t mark = 0;     // the last query that visited it
        bool oversize = false;
    };
    struct Range {
        int lo[3], hi[3];
        long long cells() const {
            return (long long)(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
        }
    };
    Range rangeOf(const Box& b) const;
    static uint64_t key(int x, int y, int z);
    void bin(uint32_t slot);
    void unbin(uint32_t slot);
    void resizeIfDue();
    uint32_t nextMark();

    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_oversize;
    CellMap m_cells;                                 // cell key -> index in m_lists
    std::vector<CellList> m_lists;                   // slots per cell
    std::vector<uint32_t> m_freeLists;               // emptied lists, for reuse
    size_t m_count = 0;
    size_t m_sizedAt = 0;  // the count when the cell size was last chosen
    float m_cell = 0;
    uint32_t m_mark = 0;
    uint64_t m_version = 0;
};

}  // namespace ir::detail
