// The waits of timed sequences: each records what it waits for in the promise; the world's
// sequence phase checks it once per frame.
#include "platform/object/sequence.h"

namespace ir {
namespace {
void begin(Sequence::Handle h, WaitKind kind) {
    auto& p = h.promise();
    p.wait = kind;
    p.fromFrame = p.clockFrame ? *p.clockFrame : 0;
    p.condition = nullptr;
    p.operation.reset();
    p.other.reset();
}
}  // namespace

void WaitSeconds::await_suspend(Sequence::Handle h) const {
    begin(h, WaitKind::Seconds);
    h.promise().until = (h.promise().clockTime ? *h.promise().clockTime : 0) + double(seconds);
}
void WaitNextFrame::await_suspend(Sequence::Handle h) const { begin(h, WaitKind::NextFrame); }
void WaitUntil::await_suspend(Sequence::Handle h) const {
    begin(h, WaitKind::Until);
    h.promise().condition = condition;
}
void WaitOperation::await_suspend(Sequence::Handle h) const {
    begin(h, WaitKind::Operation);
    h.promise().operation = operation;
}
void WaitSequence::await_suspend(Sequence::Handle h) const {
    begin(h, WaitKind::Sequence);
    h.promise().other = other.state();
}

}  // namespace ir
