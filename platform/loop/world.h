// The world: every live scene object, the frame loop in design.md's order, the game clock,
// delayed calls by name, timed sequences, spawning and destruction, and the engine subsystems
// (physics, animation, audio, UI, rendering) that plug into fixed points of the frame.
//
// One frame: 0 subsystems' beginFrame (input, UI events) · 1 Start · 2 physics steps
// (fixedUpdate callbacks, then each subsystem's fixedStep: simulation and its messages)
// · 3 update · 4 queued messages, delayed calls, then sequences · 5 animate · 6 lateUpdate
// · lateFrame · 7 render · 8 pending destructions, then the end-of-frame action (scene change).
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "platform/object/sequence.h"
#include "platform/object/lifecycle.h"
#include "platform/object/object.h"

namespace ir {

struct MethodInfo;

struct TimeState {
    double time = 0;            // scaled game clock, seconds since the program started
    double unscaledTime = 0;
    double fixedTime = 0;       // the physics clock
    float deltaTime = 0;        // scaled frame time
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // cap on the unscaled part of a frame
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

// Engine subsystems: hooks at fixed points of the frame. Registration order is call order.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void beginFrame() {}
    virtual void fixedStep(float /*dt*/) {}
    virtual void animate(float /*dt*/) {}
    virtual void lateFrame(float /*dt*/) {}
    virtual void render() {}
    // After a scene change replaced the objects (survivors kept).
    virtual void sceneChanged() {}
};

class World final : public ObjectLifecycle {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---------------------------------------------------------------------------
    // A live object: components added to it wake at once. Under a dormant parent it stays
    // dormant until that parent is brought to life.
    Object& createObject(std::string name, Transform* parent = nullptr);
    // A dormant object: no callbacks until bringToLife (scene loading builds trees this way).
    Object& createDormantObject(std::string name, Transform* parent = nullptr);
    // Runs the first activation pass over a dormant tree: Awake and OnEnable where active.
    void bringToLife(Object& root);
    // Marks a dormant tree as a template: kept outside the scene, never alive, never found.
    void makeTemplate(Object& root);
    // Copies a template (or any object) with all components and field values; references into
    // the copied tree are remapped to the copy. Awake and OnEnable of the copy run here.
    Object& instantiate(const Object& original, Transform* parent = nullptr);
    Object& instantiate(const Object& original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);
    // Removal at the end of the frame in which the delay runs out.
    void destroy(Object& object, float delay = 0);
    void destroy(Component& component, float delay = 0);
    // Removes an object and its children now, with OnDisable and OnDestroy (loaders and tools;
    // game code uses destroy).
    void destroyImmediate(Object& object) { destroyNow(object); }
    void surviveSceneChange(Object& root);
    // Destroys every non-template root except survivors and `keep`, now (used between frames).
    void clearScene(bool keepSurvivors = true, const std::vector<Object*>& keep = {});

    // Active objects by exact name, in hierarchy order; nullptr if none.
    Object* find(std::string_view name) const;
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        forEachActive([&](Object& o) {
            if (found) return;
            for (auto* c : o.getComponents<T>()) {
                if constexpr (std::is_base_of_v<Behaviour, T>) {
                    if (!c->enabled()) continue;
                }
                found = c;
                return;
            }
        });
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        forEachActive([&](Object& o) {
            for (auto* c : o.getComponents<T>()) out.push_back(c);
        });
        return out;
    }
    // Root objects in the order they became roots.
    const std::vector<Object*>& roots() const override {
        compactRoots();
        return m_roots;
    }
    void forEachActive(const std::function<void(Object&)>& fn) const;
    size_t objectCount() const { return m_objects.size(); }

    // --- time and the frame ----------------------------------------------------------------
    const TimeState& time() const { return m_time; }
    void setTimeScale(float scale);
    void setFixedDeltaTime(float dt) { m_time.fixedDeltaTime = dt; }
    // Runs one frame whose unscaled length is `unscaledDt` seconds.
    void step(double unscaledDt);
    // Runs frames of `dt` until the scaled clock has advanced by `seconds` (tests).
    void runFor(double seconds, double dt = 1.0 / 60.0);
    void runFrames(int frames, double dt = 1.0 / 60.0);
    // Runs once at the end of the current frame, after pending destructions.
    void atEndOfFrame(std::function<void()> action);
    // True while step() runs a frame.
    bool inFrame() const { return m_inFrame; }

    // --- subsystems ------------------------------------------------------------------------
    // Subsystems are found by the exact type they were added as, in constant time. A second one
    // of a type runs too, but the lookup keeps finding the first.
    template <class T>
    T& addSubsystem(std::unique_ptr<T> s) {
        static_assert(std::is_base_of_v<Subsystem, T>);
        T& ref = *s;
        const size_t slot = subsystemSlot<T>();
        if (m_subsystemByType.size() <= slot) m_subsystemByType.resize(slot + 1, nullptr);
        if (!m_subsystemByType[slot]) m_subsystemByType[slot] = &ref;
        m_subsystems.push_back(std::move(s));
        return ref;
    }
    // Tells every subsystem that a scene change replaced the objects.
    void notifySceneChanged() {
        for (auto& s : m_subsystems) s->sceneChanged();
    }
    template <class T>
    T* subsystem() const {
        const size_t slot = subsystemSlot<T>();
        return slot < m_subsystemByType.size() ? static_cast<T*>(m_subsystemByType[slot]) : nullptr;
    }

    // --- delayed calls, sequences, messages (Behaviour's helpers call these) -------------------
    void scheduleInvoke(Behaviour& owner, std::string_view method, float delay, float interval,
                        bool repeating) override;
    void cancelInvokes(Behaviour& owner, std::string_view method = {}) override;
    bool isInvoking(const Behaviour& owner, std::string_view method) const override;
    SequenceRef startSequence(Behaviour& owner, Sequence sequence) override;
    void stopSequences(Behaviour& owner) override;
    // Thread-safe: calls `method` with the text on every component of the active object named
    // `objectName`, at the next delayed-call phase on the main thread.
    void queueMessage(std::string objectName, std::string method, std::string text);
    // The same for a message from the host layer, which reaches only host methods
    // (Reflector::hostMethod).
    void queueHostMessage(std::string objectName, std::string method, std::string text);
    size_t pendingInvokeCount() const { return m_invokes.size() + m_invokeRun.size(); }
    size_t runningSequenceCount() const {
        size_t n = 0;
        for (auto& s : m_sequences) n += s.handle ? 1 : 0;
        return n;
    }

    // Runs a callback, catching and logging anything it throws with object, component and name.
    template <class F>
    void guarded(Component& c, const char* callback, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            reportCallbackError(c, callback, e.what());
        } catch (...) {
            reportCallbackError(c, callback, "unknown error");
        }
    }
    void reportCallbackError(Component& c, std::string_view callback, std::string_view what) override;

private:
    friend class Object;
    friend class Behaviour;
    friend class Transform;
    struct Invoke {
        double due;
        uint64_t seq;
        uint64_t frame;  // scheduled in this frame; runs in a later one
        Handle<Behaviour> owner;
        const MethodInfo* method;
        float interval;
        bool repeating;
        bool cancelled = false;
    };
    struct InvokeLater {
        bool operator()(const Invoke& a, const Invoke& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    struct RunningSequence {
        Sequence::Handle handle;
        Handle<Behaviour> owner;
        std::shared_ptr<SequenceState> state;
    };
    struct PendingDestroy {
        double due;
        Handle<Object> object;
        Handle<Component> component;
    };
    struct Message {
        std::string object, method, text;
        bool fromHost = false;
    };

    void registerObject(Object& o, Transform* parent, bool dormant);
    void unregisterRoot(Object& o) override;
    void addRoot(Object& o) override;
    void componentAdded(Component& c) override;
    void activateBehaviour(Behaviour& b) override;    // OnEnable (Awake first, once), Start queued
    void deactivateBehaviour(Behaviour& b) override;  // OnDisable, and its sequences stop
    void disableBehaviour(Behaviour& b) override;     // OnDisable only
    void componentRemoved(Component& c) override;
    void queueStart(Behaviour& b);
    void runStartPhase();
    void runPhysicsSteps();
    void runMessages();
    void runInvokes();
    void runSequences();
    void resumeSequence(RunningSequence& s);
    void runPendingDestroys();
    void destroyNow(Object& o);
    void destroyComponentNow(Component& c);
    void finishSequence(RunningSequence& s);
    void compactBehaviours();
    template <class F>
    void forEachStartedBehaviour(uint8_t callback, const char* name, F&& fn);

    TimeState m_time;
    bool m_inFrame = false;
    std::unordered_set<Object*> m_objects;
    // Roots in the order they became roots. A root that leaves empties its slot (each object
    // knows its slot), so adding and removing cost the same at any count; the holes are closed
    // up, keeping the order, before the list is handed out or once they outnumber the roots.
    mutable std::vector<Object*> m_roots;
    mutable size_t m_rootHoles = 0;
    void compactRoots() const;
    std::vector<Behaviour*> m_behaviours;  // creation order; null slots compacted at frame end
    // Beside each behaviour, the callbacks (LoopCallback bits) the loop runs for it now: those
    // its class overrides, once it has started and while it runs (enabled, object active). The
    // passes read these bytes in a row and touch only the behaviours they call.
    std::vector<uint8_t> m_loopReady;
    void refreshLoopReady(const Behaviour& b);
    bool m_behavioursHaveHoles = false;
    std::vector<Handle<Behaviour>> m_startQueue;
    std::vector<Invoke> m_invokes;  // a min-heap on (due, seq)
    // Calls that arrive in (due, seq) order (repeats of one interval, delays given in order)
    // queue here instead, in and out at constant cost; the next call is the earlier front.
    std::deque<Invoke> m_invokeRun;
    void pushInvoke(Invoke inv);
    const Invoke* nextInvoke() const;
    Invoke takeNextInvoke();
    uint64_t m_invokeSeq = 0;
    std::vector<RunningSequence> m_sequences;
    // Sequences being resumed right now (a body can start another), each with a flag set when
    // it was stopped from inside: it is destroyed once it has suspended.
    std::vector<std::pair<Sequence::Handle, bool>> m_resumeStack;
    const Invoke* m_runningInvoke = nullptr;
    bool m_runningInvokeCancelled = false;
    bool m_invokesNeedPruning = false;
    void pruneInvokes();
    void forEachInSubtree(Object& root, const std::function<void(Object&)>& fn);
    std::vector<PendingDestroy> m_pendingDestroys;
    std::vector<std::function<void()>> m_endOfFrame;
    std::mutex m_messageMutex;
    std::deque<Message> m_messages;
    // A small number per subsystem type, handed out on first use; it indexes m_subsystemByType.
    static size_t nextSubsystemSlot();
    template <class T>
    static size_t subsystemSlot() {
        static const size_t slot = nextSubsystemSlot();
        return slot;
    }
    std::vector<std::unique_ptr<Subsystem>> m_subsystems;  // in frame order
    std::vector<Subsystem*> m_subsystemByType;
};

// Shorthands for spawning and destroying in an object's world.
Object& Instantiate(const Object& original, const glm::vec3& position, const glm::quat& rotation);
void Destroy(Object& object, float delay = 0);

}  // namespace ir
