// Timed sequences: C++20 coroutines owned by a behaviour, resumed by the frame loop after the
// delayed calls. Starting one runs its body up to its first wait, synchronously.
//
//   Sequence UIManager::GameOver(bool win, float delay) {
//       ... co_await waitSeconds(delay); ...
//   }
//   startSequence(GameOver(true, 0.2f));
//
// A sequence stops for good when its owner's object becomes inactive or is destroyed; it keeps
// running while the owner behaviour is merely disabled. Waits use the scaled clock.
#pragma once
#include <atomic>
#include <cstdint>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace ir {

// A background operation (scene loading); `progress` runs 0..1, `isDone` at the end.
class AsyncOperation {
public:
    float progress() const { return m_progress.load(); }
    bool isDone() const { return m_done.load(); }
    void setProgress(float p) { m_progress.store(p); }
    void finish() {
        m_progress.store(1.0f);
        m_done.store(true);
    }

private:
    std::atomic<float> m_progress{0};
    std::atomic<bool> m_done{false};
};

struct SequenceState {
    bool done = false;
};

// Refers to a started sequence; awaiting it waits until it has finished or was stopped.
class SequenceRef {
public:
    SequenceRef() = default;
    explicit SequenceRef(std::shared_ptr<SequenceState> s) : m_state(std::move(s)) {}
    bool isDone() const { return !m_state || m_state->done; }
    const std::shared_ptr<SequenceState>& state() const { return m_state; }

private:
    std::shared_ptr<SequenceState> m_state;
};

enum class WaitKind { None, Seconds, NextFrame, Until, Operation, Sequence };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;          // Seconds: the scaled time to resume at
        uint64_t fromFrame = 0;    // every wait resumes on a later frame than it began
        // The owning world's scaled clock and frame count, set when the sequence starts.
        const double* clockTime = nullptr;
        const uint64_t* clockFrame = nullptr;
        std::function<bool()> condition;
        std::shared_ptr<AsyncOperation> operation;
        std::shared_ptr<SequenceState> other;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (m_handle) m_handle.destroy();
    }
    Handle release() { return std::exchange(m_handle, {}); }

private:
    explicit Sequence(Handle h) : m_handle(h) {}
    Handle m_handle;
};

// The waits. Each resumes on a later frame than the one it began in.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

struct WaitSeconds : WaitBase {
    float seconds;
    void await_suspend(Sequence::Handle h) const;
};
struct WaitNextFrame : WaitBase {
    void await_suspend(Sequence::Handle h) const;
};
struct WaitUntil : WaitBase {
    std::function<bool()> condition;
    void await_suspend(Sequence::Handle h) const;
};
struct WaitOperation : WaitBase {
    std::shared_ptr<AsyncOperation> operation;
    void await_suspend(Sequence::Handle h) const;
};
struct WaitSequence {
    SequenceRef other;
    bool await_ready() const noexcept { return other.isDone(); }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float s) { return WaitSeconds{{}, s}; }
inline WaitNextFrame nextFrame() { return WaitNextFrame{}; }
inline WaitUntil waitUntil(std::function<bool()> c) { return WaitUntil{{}, std::move(c)}; }
inline WaitOperation waitFor(std::shared_ptr<AsyncOperation> op) {
    return WaitOperation{{}, std::move(op)};
}
inline WaitSequence operator co_await(const SequenceRef& r) { return WaitSequence{r}; }

}  // namespace ir
