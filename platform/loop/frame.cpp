// The frame loop: time, the phases in their fixed order, delayed calls by name, timed
// sequences and queued messages.
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

// Advances the world one frame at a time. A step moves the clocks first, then runs starts, fixed
// physics steps, updates, queued messages, delayed calls, sequences, animation, late updates and
// rendering. Destruction, end-of-frame actions and the closing up of lists come last, so the
// phases can walk those lists by index while callbacks add or remove entries. The start, message
// and end-of-frame queues are swapped out before they run, so what a callback adds to one of them
// waits for its next run. All phases read m_time, which the physics phase changes for a while and
// then restores.
void World::setTimeScale(float scale) {
    // NaN, infinite and negative values leave the previous scale in force. Zero is accepted and
    // pauses scaled time.
    if (!std::isfinite(scale) || scale < 0) {
        logWarning("time scale " + std::to_string(scale) + " ignored: it must be 0 or more");
        return;
    }
    m_time.timeScale = scale;
}

void World::step(double unscaledDt) {
    if (!std::isfinite(unscaledDt) || unscaledDt < 0) unscaledDt = 0;
    // The clamp applies before every clock is advanced, so a long hitch is lost to unscaledTime as
    // well. With a maximumDeltaTime of 0.1, a 2 second stall moves both clocks as if 0.1 seconds
    // had passed.
    float dt = float(std::min<double>(unscaledDt, m_time.maximumDeltaTime));
    // Counted before any phase runs, because delayed calls and sequences compare their own frame
    // number with this one to tell whether they were set up in the current frame.
    m_time.frameCount += 1;
    m_time.unscaledDeltaTime = dt;
    m_time.unscaledTime += dt;
    m_time.deltaTime = dt * m_time.timeScale;
    m_time.time += m_time.deltaTime;
    // Moves one fifth of the way to the newest delta: from 0.020 with a new delta of 0.030 it
    // becomes 0.022. The first frame takes its delta as it is, so the average does not have to
    // climb from zero.
    m_time.smoothDeltaTime = m_time.frameCount == 1
                                 ? m_time.deltaTime
                                 : m_time.smoothDeltaTime + 0.2f * (m_time.deltaTime - m_time.smoothDeltaTime);

    m_inFrame = true;
    for (auto& s : m_subsystems) s->beginFrame();
    // Starts come before physics, so a behaviour started here already gets its fixed, normal and
    // late updates in this same frame.
    runStartPhase();
    runPhysicsSteps();
    forEachStartedBehaviour(kLoopUpdate, "Update", [](Behaviour& b) { b.update(); });
    runMessages();
    runInvokes();
    runSequences();
    for (auto& s : m_subsystems) s->animate(m_time.deltaTime);
    forEachStartedBehaviour(kLoopLateUpdate, "LateUpdate", [](Behaviour& b) { b.lateUpdate(); });
    for (auto& s : m_subsystems) s->lateFrame(m_time.deltaTime);
    for (auto& s : m_subsystems) s->render();

    // Runs after rendering, so an object destroyed during the frame is still there for the
    // remaining phases.
    runPendingDestroys();
    m_inFrame = false;  // end-of-frame actions (scene changes) act as between frames
    std::vector<std::function<void()>> actions;
    // Swapped out first, so an action that queues another one neither disturbs this loop nor runs
    // the new one before the next frame ends.
    actions.swap(m_endOfFrame);
    for (auto& a : actions) {
        try {
            a();
        } catch (const std::exception& e) {
            logError(std::string("end-of-frame action: ") + e.what());
        }
    }
    // Closing up moves behaviours to other indexes, which would upset forEachStartedBehaviour in
    // the middle of a walk, so it waits until the phases are over.
    compactBehaviours();
    if (m_invokesNeedPruning) pruneInvokes();
}

void World::runFor(double seconds, double dt) {
    // The target is in scaled time: at a time scale of 0.5, one second here takes about two
    // seconds' worth of dt.
    double target = m_time.time + seconds;
    double unscaled = 0;
    while (m_time.time + 1e-9 < target) {
        step(dt);
        unscaled += dt;
        // A paused clock never reaches the target; stop after the same unscaled span.
        if (m_time.timeScale <= 0 && unscaled >= seconds) break;
    }
}

void World::runFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}

void World::atEndOfFrame(std::function<void()> action) { m_endOfFrame.push_back(std::move(action)); }

template <class F>
void World::forEachStartedBehaviour(uint8_t callback, const char* name, F&& fn) {
    size_t n = m_behaviours.size();  // behaviours added meanwhile have not started yet
    // The second bound is for a callback that makes the list shorter during the walk.
    for (size_t i = 0; i < n && i < m_behaviours.size(); ++i) {
        // A bit is set only for a started, running behaviour whose class has that callback.
        // Emptied slots hold 0, so the pointer read next is not null.
        if (!(m_loopReady[i] & callback)) continue;  // read again: a callback may switch it
        Behaviour* b = m_behaviours[i];
        guarded(*b, name, [&] { fn(*b); });
    }
}

void World::runStartPhase() {
    std::vector<Handle<Behaviour>> queue;
    // Behaviours enabled by a start callback land in the fresh queue and start in the next frame.
    queue.swap(m_startQueue);
    for (auto& h : queue) {
        Behaviour* b = h.get();
        if (!b) continue;
        // Cleared before the checks, since queueStart refuses a behaviour that still counts as
        // queued. One that was disabled while waiting can then be queued again when it is enabled.
        b->m_startQueued = false;
        if (b->m_started || !b->m_running) continue;  // queued again when next enabled
        // Set before the callback, so a behaviour that disables itself in start has its ready bits
        // cleared last and they stay cleared.
        b->m_started = true;
        refreshLoopReady(*b);
        guarded(*b, "Start", [&] { b->start(); });
    }
}

void World::runPhysicsSteps() {
    const float fixedDt = m_time.fixedDeltaTime > 0 ? m_time.fixedDeltaTime : 0.02f;
    const double frameTime = m_time.time;
    const float frameDelta = m_time.deltaTime;
    // Catches fixed time up with frame time in whole steps and carries the rest over. With a step
    // of 0.02, fixed time at 0.04 and frame time at 0.09, it steps to 0.06 and 0.08, and the last
    // 0.01 waits for a later frame. The small tolerance keeps rounding from delaying a step that
    // is just due.
    while (m_time.fixedTime + fixedDt <= frameTime + 1e-7) {
        m_time.fixedTime += fixedDt;
        m_time.inFixedStep = true;
        // Inside a step the ordinary clock shows fixed time, so code that reads time or deltaTime
        // works the same there as in an update.
        m_time.time = m_time.fixedTime;
        m_time.deltaTime = fixedDt;
        forEachStartedBehaviour(kLoopFixedUpdate, "FixedUpdate", [](Behaviour& b) { b.fixedUpdate(); });
        for (auto& s : m_subsystems) s->fixedStep(fixedDt);
    }
    m_time.inFixedStep = false;
    // Without this the later phases would see the time of the last fixed step instead of the
    // frame's.
    m_time.time = frameTime;
    m_time.deltaTime = frameDelta;
}

// ---------------------------------------------------------------------------------------------
// Delayed calls

void World::scheduleInvoke(Behaviour& owner, std::string_view method, float delay, float interval,
                           bool repeating) {
    // The name is looked up now rather than when the call is due, so a wrong name or a method that
    // takes an argument is reported at once and nothing is queued.
    const MethodInfo* m = owner.classInfo().methodFor(method, Value{});
    auto what = [&] { return owner.object().path() + " (" + std::string(owner.className()) + ")"; };
    if (!m) {
        logError(what() + ": cannot invoke '" + std::string(method) + "': no such method");
        return;
    }
    if (m->arg != ArgKind::None) {
        logError(what() + ": cannot invoke '" + std::string(method) + "': it takes an argument");
        return;
    }
    if (!std::isfinite(delay)) delay = 0;
    // Written as a negation so that a NaN interval is caught too.
    if (repeating && !(interval > 0)) {
        logWarning(what() + ": repeating '" + std::string(method) +
                   "' with an interval of 0 or less runs once per frame");
        interval = 0;
    }
    // The current frame number goes in so that runInvokes holds the call back until a later frame,
    // even with no delay. During a fixed step the due time counts from that step's time, not the
    // frame's.
    pushInvoke({m_time.time + std::max(0.0f, delay), m_invokeSeq++, m_time.frameCount, &owner, m, interval,
                repeating});
}

// Pending calls live in two stores: m_invokeRun, a queue kept in due order, and m_invokes, a heap
// for what arrives out of order. With 1.0 and 1.5 in the queue, a call due at 2.0 is appended
// cheaply, while one due at 1.2 goes to the heap.
void World::pushInvoke(Invoke inv) {
    if (m_invokeRun.empty() || !InvokeLater{}(m_invokeRun.back(), inv)) {
        m_invokeRun.push_back(std::move(inv));
        return;
    }
    m_invokes.push_back(std::move(inv));
    std::push_heap(m_invokes.begin(), m_invokes.end(), InvokeLater{});
}

// Each store has its earliest call at the front, so comparing the two fronts is enough. The
// pointer leads into a store and must not be used after a push or a take.
const World::Invoke* World::nextInvoke() const {
    if (m_invokes.empty()) return m_invokeRun.empty() ? nullptr : &m_invokeRun.front();
    if (m_invokeRun.empty() || InvokeLater{}(m_invokeRun.front(), m_invokes.front())) return &m_invokes.front();
    return &m_invokeRun.front();
}

// At least one call must be pending, as the queue's front is taken unchecked when the heap does
// not hold the next one.
World::Invoke World::takeNextInvoke() {
    if (!m_invokes.empty() && nextInvoke() == &m_invokes.front()) {
        std::pop_heap(m_invokes.begin(), m_invokes.end(), InvokeLater{});
        Invoke inv = std::move(m_invokes.back());
        m_invokes.pop_back();
        return inv;
    }
    Invoke inv = std::move(m_invokeRun.front());
    m_invokeRun.pop_front();
    return inv;
}

void World::cancelInvokes(Behaviour& owner, std::string_view method) {
    auto matches = [&](const Invoke& i) {
        return i.owner.get() == &owner && (method.empty() || i.method->name == method);
    };
    // The call being run has already left both stores, so it can only be flagged. runInvokes reads
    // the flag afterwards and does not schedule the next repeat.
    if (m_runningInvoke && matches(*m_runningInvoke)) m_runningInvokeCancelled = true;
    size_t before = m_invokes.size();
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(), matches), m_invokes.end());
    // Removing entries breaks the heap order, so it is rebuilt. The queue needs no such step,
    // because remove_if keeps the order of what remains.
    if (m_invokes.size() != before) std::make_heap(m_invokes.begin(), m_invokes.end(), InvokeLater{});
    m_invokeRun.erase(std::remove_if(m_invokeRun.begin(), m_invokeRun.end(), matches), m_invokeRun.end());
}

bool World::isInvoking(const Behaviour& owner, std::string_view method) const {
    for (auto& i : m_invokes)
        if (i.owner.get() == &owner && (method.empty() || i.method->name == method)) return true;
    for (auto& i : m_invokeRun)
        if (i.owner.get() == &owner && (method.empty() || i.method->name == method)) return true;
    // A running call counts only if it will come back, which means it repeats and has not been
    // cancelled during this run.
    return m_runningInvoke && !m_runningInvokeCancelled && m_runningInvoke->repeating &&
           m_runningInvoke->owner.get() == &owner &&
           (method.empty() || m_runningInvoke->method->name == method);
}

void World::pruneInvokes() {
    auto dead = [](const Invoke& i) { return !i.owner.get(); };
    m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(), dead), m_invokes.end());
    std::make_heap(m_invokes.begin(), m_invokes.end(), InvokeLater{});
    m_invokeRun.erase(std::remove_if(m_invokeRun.begin(), m_invokeRun.end(), dead), m_invokeRun.end());
    m_invokesNeedPruning = false;
}

void World::runInvokes() {
    std::vector<Invoke> deferred;  // scheduled this frame: they run in a later one
    for (const Invoke* next = nextInvoke(); next && next->due <= m_time.time; next = nextInvoke()) {
        Invoke inv = takeNextInvoke();
        // Set aside rather than pushed back at once, since it would come up as next again and the
        // loop would not end.
        if (inv.frame == m_time.frameCount) {
            deferred.push_back(std::move(inv));
            continue;
        }
        Behaviour* owner = inv.owner.get();
        if (!owner) continue;
        m_runningInvoke = &inv;
        m_runningInvokeCancelled = false;
        guarded(*owner, inv.method->name.c_str(), [&] { inv.method->call(*owner, Value{}); });
        m_runningInvoke = nullptr;
        // The method may have cancelled its own repeat or destroyed its owner, so both are checked
        // after the call.
        if (!inv.repeating || m_runningInvokeCancelled || !inv.owner.get()) continue;
        // Counted from the old due time, so repeats do not drift and a long frame catches up. Due
        // at 1.0 with an interval of 0.1 and the clock at 1.25, it runs for 1.0, 1.1 and 1.2 and
        // is next due at 1.3.
        inv.due += inv.interval;
        // With no interval the call stays due, so the new frame number is what limits it to one
        // run per frame.
        if (inv.interval <= 0) inv.frame = m_time.frameCount;
        inv.seq = m_invokeSeq++;
        pushInvoke(std::move(inv));
    }
    for (auto& d : deferred) pushInvoke(std::move(d));
}

// ---------------------------------------------------------------------------------------------
// Timed sequences

SequenceRef World::startSequence(Behaviour& owner, Sequence sequence) {
    // Shared by the list entry and the returned reference, so a caller can still ask whether the
    // sequence is done after its body has been destroyed.
    auto state = std::make_shared<SequenceState>();
    Sequence::Handle h = sequence.release();
    if (!h) {
        state->done = true;
        return SequenceRef(state);
    }
    if (!owner.object().activeInHierarchy()) {
        logError(owner.object().path() + " (" + std::string(owner.className()) +
                 "): cannot start a sequence while the object is inactive");
        // release handed the body over to this function, so nothing else will free it on this
        // path.
        h.destroy();
        state->done = true;
        return SequenceRef(state);
    }
    // Set before the first resume, so the body has the world's clock from its first wait on.
    h.promise().clockTime = &m_time.time;
    h.promise().clockFrame = &m_time.frameCount;
    m_sequences.push_back({h, &owner, state});
    // The body runs up to its first wait inside this call, so the returned reference may already
    // be done. The entry is listed beforehand so that stopSequences can find it from within the
    // body.
    resumeSequence(m_sequences.back());
    return SequenceRef(state);
}

void World::resumeSequence(RunningSequence& sIn) {
    // The vector may grow while the body runs (it can start sequences), so work on a copy.
    Sequence::Handle h = sIn.handle;
    Handle<Behaviour> owner = sIn.owner;
    std::shared_ptr<SequenceState> state = sIn.state;
    // Marks the body as running, so finishSequence flags it instead of destroying it. This is a
    // stack because one body can start another.
    m_resumeStack.push_back({h, false});
    h.resume();
    bool stop = m_resumeStack.back().second;
    m_resumeStack.pop_back();
    if (auto err = h.promise().error) {
        h.promise().error = nullptr;
        std::string what = "unknown error";
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        if (Behaviour* b = owner.get()) reportCallbackError(*b, "sequence", what);
        else logError("sequence: " + what);
        stop = true;
    }
    if (!stop && !h.done()) return;
    // Looked up by handle, because the entry passed in may have moved. If the sequence was stopped
    // from inside, its entry is blank already and nothing matches.
    for (auto& s : m_sequences)
        if (s.handle == h) {
            s.handle = {};
            if (s.state) s.state->done = true;
        }
    state->done = true;
    h.destroy();
}

// Blanks the entry but leaves it in the list, so loops over m_sequences stay valid while sequences
// are being stopped. runSequences drops the blanks.
void World::finishSequence(RunningSequence& s) {
    if (!s.handle) return;
    Sequence::Handle h = s.handle;
    s.handle = {};
    if (s.state) s.state->done = true;
    for (auto& [running, stopped] : m_resumeStack)
        if (running == h) {
            // A coroutine must not be destroyed while it is running, so resumeSequence does it
            // once the body has given control back.
            stopped = true;  // stopped from inside its own body
            return;
        }
    h.destroy();
}

void World::stopSequences(Behaviour& owner) {
    for (auto& s : m_sequences)
        if (s.handle && s.owner.get() == &owner) finishSequence(s);
}

void World::runSequences() {
    const uint64_t frame = m_time.frameCount;
    // Sequences started during this pass had their first run in startSequence and are left for the
    // next frame.
    size_t n = m_sequences.size();
    for (size_t i = 0; i < n; ++i) {
        RunningSequence& s = m_sequences[i];
        if (!s.handle) continue;
        if (!s.owner.get()) {
            finishSequence(s);
            continue;
        }
        auto& p = s.handle.promise();
        // A wait that dates from this frame is not looked at until the next one, so a body resumes
        // at most once per pass.
        if (p.fromFrame >= frame) continue;
        bool ready = false;
        switch (p.wait) {
            case WaitKind::None:
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Seconds: ready = m_time.time + 1e-9 >= p.until; break;
            case WaitKind::Until: {
                Behaviour& b = *s.owner.get();
                guarded(b, "sequence condition", [&] { ready = p.condition && p.condition(); });
                break;
            }
            case WaitKind::Operation: ready = !p.operation || p.operation->isDone(); break;
            case WaitKind::Sequence: ready = !p.other || p.other->done; break;
        }
        // Fetched again by index, since a condition callback may have started a sequence and moved
        // the list.
        if (ready) resumeSequence(m_sequences[i]);
    }
    // Drop finished entries; a stopped-while-running body is destroyed here at the latest.
    m_sequences.erase(std::remove_if(m_sequences.begin(), m_sequences.end(),
                                     [](const RunningSequence& s) { return !s.handle; }),
                      m_sequences.end());
}

// ---------------------------------------------------------------------------------------------
// Messages by name

void World::queueMessage(std::string objectName, std::string method, std::string text) {
    // The lock lets other threads queue messages; delivery happens in runMessages as part of the
    // frame.
    std::lock_guard lock(m_messageMutex);
    m_messages.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void World::queueHostMessage(std::string objectName, std::string method, std::string text) {
    std::lock_guard lock(m_messageMutex);
    m_messages.push_back({std::move(objectName), std::move(method), std::move(text), true});
}

void World::runMessages() {
    std::deque<Message> batch;
    {
        std::lock_guard lock(m_messageMutex);
        // The lock covers only the swap, so a handler can queue a message without deadlock. That
        // message is delivered in the next frame.
        batch.swap(m_messages);
    }
    for (auto& m : batch) {
        // Looked up at delivery, so the object must exist and be active then, not when the message
        // was queued. The name may also be a path.
        Object* o = find(m.object);
        if (!o) {
            logWarning("message '" + m.method + "': no active object named '" + m.object + "'");
            continue;
        }
        const int reached = m.fromHost ? o->sendHostMessage(m.method, m.text) : o->sendMessage(m.method, Value(m.text));
        if (reached == 0)
            logWarning("message '" + m.method + "': " + o->path() + " has no such method");
    }
}

}  // namespace ir
