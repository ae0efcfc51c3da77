// Generation-checked handles to scene objects and components. A handle reads empty once its
// target is destroyed; dereferencing an empty handle throws MissingReference, which the frame
// loop catches per callback. Code never keeps raw pointers to scene things across frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

namespace ir {

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// Base of everything a handle can point at. Registration gives it a slot and a generation.
class Referable {
public:
    Referable();
    virtual ~Referable();
    Referable(const Referable&) = delete;
    Referable& operator=(const Referable&) = delete;
    uint32_t refSlot() const { return m_slot; }
    uint32_t refGen() const { return m_gen; }

    // Objects and components come from pools of equal-sized blocks, one pool per size: things
    // made one after another lie side by side, so a pass over many behaviours of a class reads
    // memory in a row, and no block carries the general allocator's bookkeeping.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
    static void* operator new(size_t size, std::align_val_t a) { return ::operator new(size, a); }
    // The global sized form is declared only where sized deallocation is on (not clang's default).
    static void operator delete(void* p, size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

private:
    uint32_t m_slot;
    uint32_t m_gen;
};

// Looks a slot up; nullptr when the generation no longer matches.
Referable* resolveRef(uint32_t slot, uint32_t gen) noexcept;
// Number of live referables (objects and components); the soak test watches it.
size_t liveReferableCount() noexcept;

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {  // NOLINT: implicit on purpose, handles are made from pointers everywhere
        if (target) {
            m_slot = target->refSlot();
            m_gen = target->refGen();
        }
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    [[nodiscard]] T* get() const noexcept {
        if (m_gen == 0) return nullptr;
        return static_cast<T*>(resolveRef(m_slot, m_gen));
    }
    // Throws MissingReference when empty.
    T& operator*() const { return require(); }
    T* operator->() const { return &require(); }
    T& require() const {
        T* p = get();
        if (!p) throw MissingReference(m_gen == 0 ? "reference not set" : "referenced target was destroyed");
        return *p;
    }
    explicit operator bool() const noexcept { return get() != nullptr; }
    bool isSet() const noexcept { return m_gen != 0; }  // set once, whether or not still alive
    void reset() noexcept { m_slot = m_gen = 0; }
    friend bool operator==(const Handle& a, const Handle& b) {
        return a.get() == b.get();
    }
    friend bool operator==(const Handle& a, const T* b) { return a.get() == b; }

private:
    uint32_t m_slot = 0;
    uint32_t m_gen = 0;
};

}  // namespace ir
