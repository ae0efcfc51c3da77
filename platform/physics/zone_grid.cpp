/*
 * Files boxes under the grid cells they cover. A box gives a range of cells, CellMap turns a
 * cell's packed key into an index in m_lists, and the CellList there holds the entry's slot; a box
 * over too many cells goes into m_oversize instead. Unbinding recomputes that range, so the stored
 * box and m_cell must still be the ones the entry was binned with. A new cell size therefore
 * empties the whole index and rebuilds it from m_entries.
 */
#include "platform/physics/zone_grid.h"

#include <algorithm>
#include <cmath>

namespace ir::detail {

namespace {
// Cell coordinates are kept within 21 bits each, so a cell packs into one 64-bit key; what lies
// beyond (a million cells out) shares the outermost cells, which only costs a box test.
constexpr int kCoordLimit = (1 << 20) - 1;

int cellCoord(float v, float cell) {
    float c = std::floor(v / cell);
    if (!(c > float(-kCoordLimit))) return -kCoordLimit;  // also NaN
    if (c > float(kCoordLimit)) return kCoordLimit;
    return int(c);
}
}  // namespace

// Growing first keeps the table at most half full, so a probe always meets an empty slot: with 16
// slots, a ninth key doubles it to 32. The returned pointer holds only until the next insert or
// erase, which may move slots.
std::pair<uint32_t*, bool> CellMap::insert(uint64_t key) {
    if (2 * (m_size + 1) > m_slots.size()) grow();
    size_t i = slotOf(key);
    for (; m_slots[i].key != kEmpty; i = (i + 1) & m_mask)
        if (m_slots[i].key == key) return {&m_slots[i].value, false};
    m_slots[i].key = key;
    ++m_size;
    return {&m_slots[i].value, true};
}

void CellMap::erase(uint64_t key) {
    if (m_slots.empty()) return;
    size_t i = slotOf(key);
    while (m_slots[i].key != key) {
        if (m_slots[i].key == kEmpty) return;
        i = (i + 1) & m_mask;
    }
    // Shift back the keys after it that probed past this slot, so no lookup stops short.
    for (size_t j = (i + 1) & m_mask; m_slots[j].key != kEmpty; j = (j + 1) & m_mask) {
        const size_t home = slotOf(m_slots[j].key);
        // The key at j may fill the hole at i only if its home lies at or before i, counted round
        // the table's end. With the hole at 6, a key at 7 whose home is 5 moves (2 >= 1); one
        // whose home is 7 stays (0 < 1), as a lookup starting there would miss it at 6.
        if (((j - home) & m_mask) >= ((j - i) & m_mask)) {
            m_slots[i] = m_slots[j];
            i = j;
        }
    }
    m_slots[i] = Slot{};
    --m_size;
}

void CellMap::grow() {
    std::vector<Slot> old = std::move(m_slots);
    const size_t cap = std::max<size_t>(16, old.size() * 2);
    m_slots.assign(cap, Slot{});
    m_mask = cap - 1;
    m_size = 0;
    for (const Slot& s : old)
        if (s.key != kEmpty) *insert(s.key).first = s.value;
}

void CellList::push(uint32_t v) {
    if (m_n < kFew) m_few[m_n] = v;
    else m_more.push_back(v);
    ++m_n;
}

void CellList::erase(uint32_t v) {
    for (uint32_t i = 0; i < m_n && i < kFew; ++i)
        if (m_few[i] == v) {
            // The last entry takes its place.
            if (!m_more.empty()) {
                // Drawing on m_more first keeps m_few free of gaps, which push and forEach rely
                // on.
                m_few[i] = m_more.back();
                m_more.pop_back();
            } else {
                m_few[i] = m_few[m_n - 1];
            }
            --m_n;
            return;
        }
    auto it = std::find(m_more.begin(), m_more.end(), v);
    if (it == m_more.end()) return;
    m_more.erase(it);
    --m_n;
}

uint64_t ZoneGrid::key(int x, int y, int z) {
    // Shifts -1048575..1048575 to 1..2097151, which fits 21 bits; bit 63 stays clear, so no key
    // equals kEmpty.
    auto part = [](int v) { return uint64_t(uint32_t(v + kCoordLimit + 1)) & 0x1fffffu; };
    return part(x) | (part(y) << 21) | (part(z) << 42);
}

ZoneGrid::Range ZoneGrid::rangeOf(const Box& b) const {
    Range r;
    for (int i = 0; i < 3; ++i) {
        r.lo[i] = cellCoord(b.lo[i], m_cell);
        // An inverted box still covers one cell on the axis, so it can be binned and found again.
        r.hi[i] = std::max(r.lo[i], cellCoord(b.hi[i], m_cell));
    }
    return r;
}

uint32_t ZoneGrid::nextMark() {
    if (++m_mark == 0) {  // wrapped: no entry may keep an old mark that now comes round again
        for (auto& e : m_entries) e.mark = 0;
        m_mark = 1;
    }
    return m_mark;
}

uint32_t ZoneGrid::add(const Box& box, void* user) {
    uint32_t slot;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        slot = uint32_t(m_entries.size());
        m_entries.emplace_back();
    }
    Entry& e = m_entries[slot];
    e.box = box;
    e.user = user;
    e.mark = 0;
    ++m_count;
    ++m_version;
    // rangeOf divides by m_cell, so the first entry cannot be binned until a size is chosen.
    if (m_cell <= 0) {
        resizeIfDue();  // bins everything, this entry included
        return slot;
    }
    bin(slot);
    resizeIfDue();
    return slot;
}

void ZoneGrid::move(uint32_t slot, const Box& box) {
    unbin(slot);
    m_entries[slot].box = box;
    bin(slot);
    ++m_version;
}

void ZoneGrid::remove(uint32_t slot) {
    unbin(slot);
    // Must precede resizeIfDue, which would otherwise bin the freed slot again.
    m_entries[slot].user = nullptr;
    m_free.push_back(slot);
    --m_count;
    ++m_version;
    resizeIfDue();
}

void ZoneGrid::bin(uint32_t slot) {
    Entry& e = m_entries[slot];
    Range r = rangeOf(e.box);
    // A box of 4 x 4 x 4 cells (64) is still binned; 5 x 4 x 4 (80) is oversize.
    e.oversize = r.cells() > kMaxCells;
    if (e.oversize) {
        m_oversize.push_back(slot);
        return;
    }
    for (int z = r.lo[2]; z <= r.hi[2]; ++z)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int x = r.lo[0]; x <= r.hi[0]; ++x) {
                auto [list, fresh] = m_cells.insert(key(x, y, z));
                if (fresh) {
                    if (!m_freeLists.empty()) {
                        *list = m_freeLists.back();
                        m_freeLists.pop_back();
                    } else {
                        *list = uint32_t(m_lists.size());
                        m_lists.emplace_back();
                    }
                }
                m_lists[*list].push(slot);
            }
}

void ZoneGrid::unbin(uint32_t slot) {
    Entry& e = m_entries[slot];
    if (e.oversize) {
        std::erase(m_oversize, slot);
        return;
    }
    Range r = rangeOf(e.box);
    for (int z = r.lo[2]; z <= r.hi[2]; ++z)
        for (int y = r.lo[1]; y <= r.hi[1]; ++y)
            for (int x = r.lo[0]; x <= r.hi[0]; ++x) {
                const uint64_t k = key(x, y, z);
                const uint32_t* at = m_cells.find(k);
                if (!at) continue;
                const uint32_t index = *at;
                m_lists[index].erase(slot);
                if (m_lists[index].empty()) {
                    m_freeLists.push_back(index);
                    m_cells.erase(k);
                }
            }
}

void ZoneGrid::resizeIfDue() {
    // Sized at 10 entries, the grid is next due at 21 or at 4, so adds and removes around one
    // count do not rebin everything each time.
    const bool due = m_cell <= 0 || m_count > 2 * m_sizedAt || 2 * m_count < m_sizedAt;
    if (!due) return;
    double sum = 0;
    for (auto& e : m_entries)
        if (e.user) {
            glm::vec3 ext = e.box.hi - e.box.lo;
            double largest = std::max({double(ext.x), double(ext.y), double(ext.z)});
            sum += std::isfinite(largest) ? largest : 0.0;
        }
    const double mean = m_count ? sum / double(m_count) : 0.0;
    // A mean extent of 3 gives cells of 6; the floor of 1 covers tiny boxes and an emptied grid,
    // keeping the divisor positive.
    m_cell = float(std::clamp(2.0 * mean, 1.0, 1024.0));
    m_sizedAt = m_count;
    m_cells.clear();
    m_lists.clear();
    m_freeLists.clear();
    m_oversize.clear();
    for (uint32_t slot = 0; slot < m_entries.size(); ++slot)
        if (m_entries[slot].user) bin(slot);
}

}  // namespace ir::detail
