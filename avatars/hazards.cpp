// Water, deadly obstacles and the car-entry volume.
#include "avatars/hazards.h"

#include "core/kit.h"
#include "core/vocabulary.h"

using namespace ir;
using core::director;

namespace avatars {

namespace {
// Goes by exact object names, not tags, so another land avatar has to be added here before the
// water can claim it.
bool isLandAvatar(const Object& o) {
    namespace names = core::names;
    return o.name() == names::Ford_Mustang || o.name() == names::Nissan_GTR ||
           o.name() == names::Police_Robot;
}
}  // namespace

// --- WaterScript ---------------------------------------------------------------------------

void WaterScript::start() { once = true; }

void WaterScript::onCollisionEnter(const Collision& collision) {
    Object& other = core::hitObject(collision);
    // Other bodies leave the flag armed; the first land avatar clears it, so further contacts
    // during the 2 s wait add no second explosion or loss.
    if (!isLandAvatar(other) || !once) return;
    once = false;
    // The handle is kept so that DestroyBlast can remove this explosion when the delay is over.
    b = &Instantiate(blast.require(), other.transform().position(), other.transform().rotation());
    director().hud.shakeView(world().time().time, 0.4f, 0.7f);  // the splash jolts the view
    invoke(&WaterScript::DestroyBlast, 2);
}

void WaterScript::DestroyBlast() {
    director().loseBecause(core::LoseCause::Water);
    if (b) ir::Destroy(*b);
}

void WaterScript::reflect(Reflector<WaterScript>& r) {
    r.referencesRequired()
        .field("blast", &WaterScript::blast).method("DestroyBlast", &WaterScript::DestroyBlast);
}

// --- Destroy -------------------------------------------------------------------------------

void Destroy::onCollisionEnter(const Collision& collision) {
    if (core::hitObject(collision).compareTag(core::tags::Destroy))
        director().loseBecause(core::LoseCause::Obstacle);
}

// --- EnterCar ------------------------------------------------------------------------------

void EnterCar::onTriggerEnter(Collider& other) {
    if (!other.compareTag(core::tags::CharPlayer)) return;
    once = true;
    // Two entries 0.05 s apart schedule calls at 0.10 and 0.15 s: the first clears the flag and
    // reports, the second finds it cleared and returns. An entry after the first report arms the
    // flag again and leads to another report.
    invoke(&EnterCar::CallUpdate, 0.1f);  // every entry schedules its own call
}

void EnterCar::CallUpdate() {
    if (!once) return;
    once = false;
    director().updateObjective();
}

void EnterCar::reflect(Reflector<EnterCar>& r) { r.method("CallUpdate", &EnterCar::CallUpdate); }

}  // namespace avatars
