// What objects, components and behaviours need from the world that owns them: the hierarchy's
// roots, the lifecycle callbacks when a component comes or goes or a behaviour is switched, error
// reports from callbacks, and the delayed calls and sequences a behaviour starts. The world (one
// layer up) implements it; this layer never sees the frame loop itself.
#pragma once
#include <string_view>
#include <vector>

#include "platform/object/sequence.h"

namespace ir {

class Object;
class Component;
class Behaviour;

class ObjectLifecycle {
public:
    // Root objects in the order they became roots.
    virtual const std::vector<Object*>& roots() const = 0;

    // Delayed calls by declared method name, and timed sequences, owned by `owner`.
    virtual void scheduleInvoke(Behaviour& owner, std::string_view method, float delay, float interval,
                                bool repeating) = 0;
    virtual void cancelInvokes(Behaviour& owner, std::string_view method = {}) = 0;
    virtual bool isInvoking(const Behaviour& owner, std::string_view method) const = 0;
    virtual SequenceRef startSequence(Behaviour& owner, Sequence sequence) = 0;
    virtual void stopSequences(Behaviour& owner) = 0;

    // Logs an error thrown by a callback with object, component and callback names.
    virtual void reportCallbackError(Component& c, std::string_view callback, std::string_view what) = 0;

protected:
    ~ObjectLifecycle() = default;

private:
    friend class Object;
    friend class Transform;
    friend class Behaviour;
    // The hierarchy and the callbacks, called by objects as they change.
    virtual void addRoot(Object& o) = 0;
    virtual void unregisterRoot(Object& o) = 0;
    virtual void componentAdded(Component& c) = 0;
    virtual void componentRemoved(Component& c) = 0;
    virtual void activateBehaviour(Behaviour& b) = 0;    // object became active or behaviour enabled
    virtual void deactivateBehaviour(Behaviour& b) = 0;  // object became inactive
    virtual void disableBehaviour(Behaviour& b) = 0;     // behaviour disabled
};

}  // namespace ir
