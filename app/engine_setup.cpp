// Which modules exist is decided by the build (IR_HAS_<MODULE>), so the executable links
// whatever parts of the game are present.
#include "app/engine_setup.h"

#include "platform/input/input.h"
#include "platform/scene/scene.h"
#if IR_HAS_PHYSICS
#include "platform/physics/register.h"
#endif
#if IR_HAS_NAV
#include "platform/nav/register.h"
#endif
#if IR_HAS_ANIM
#include "platform/anim/register.h"
#endif
#if IR_HAS_AUDIO
#include "platform/audio/register.h"
#endif
#if IR_HAS_PARTICLES
#include "platform/particles/register.h"
#endif
#if IR_HAS_UI
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#endif
#if IR_HAS_RENDER
#include "platform/render/register.h"
#include "platform/render/render.h"
#endif
#include "platform/store/store.h"
#if IR_HAS_VEHICLES
#include "platform/vehicles/register.h"
#endif
#if IR_HAS_SERVICES
#include "platform/services/register.h"
#endif
#if IR_HAS_CORE
#include "core/register.h"
#endif
#if IR_HAS_SCREENS
#include "screens/register.h"
#endif
#if IR_HAS_FRONTEND
#include "frontend/register.h"
#endif
#if IR_HAS_AVATARS
#include "avatars/register.h"
#endif
#if IR_HAS_OBJECTIVES
#include "objectives/register.h"
#endif
#if IR_HAS_COMBAT
#include "combat/register.h"
#endif
#if IR_HAS_HOST
#include "host/register.h"
#endif

namespace ironshift {
using namespace ir;

void registerAllClasses() {
#if IR_HAS_PHYSICS
    registerPhysicsClasses();
#endif
#if IR_HAS_NAV
    registerNavClasses();
#endif
#if IR_HAS_ANIM
    registerAnimClasses();
#endif
#if IR_HAS_AUDIO
    registerAudioClasses();
#endif
#if IR_HAS_PARTICLES
    registerParticlesClasses();
#endif
#if IR_HAS_UI
    registerUiClasses();
#endif
#if IR_HAS_RENDER
    registerRenderClasses();
#endif
#if IR_HAS_VEHICLES
    registerVehiclesClasses();
#endif
#if IR_HAS_SERVICES
    registerServicesClasses();
#endif
#if IR_HAS_CORE
    registerCoreClasses();
#endif
#if IR_HAS_SCREENS
    registerScreensClasses();
#endif
#if IR_HAS_FRONTEND
    registerFrontendClasses();
#endif
#if IR_HAS_AVATARS
    registerAvatarsClasses();
#endif
#if IR_HAS_OBJECTIVES
    registerObjectivesClasses();
#endif
#if IR_HAS_COMBAT
    registerCombatClasses();
#endif
#if IR_HAS_HOST
    registerHostClasses();
#endif
}

void installEngine(World& world, const EngineSetup& setup) {
    installInput(world);
#if IR_HAS_UI
    installUi(world);
#endif
    world.addSubsystem(std::make_unique<SceneManager>(world));
#if IR_HAS_PHYSICS
    installPhysics(world);
#endif
#if IR_HAS_NAV
    installNav(world);
#endif
#if IR_HAS_ANIM
    installAnim(world);
#endif
#if IR_HAS_PARTICLES
    installParticles(world);
#endif
#if IR_HAS_AUDIO
    installAudio(world, setup.headless ? AudioBackendKind::Null : AudioBackendKind::Auto);
#endif
#if IR_HAS_SERVICES
    installServices(world);
#endif
#if IR_HAS_RENDER
    installRender(world, setup.headless);
    // A session whose progress cannot be saved says so on screen, not only in the log.
    if (!prefs().memoryReason().empty())
        if (auto* r = world.subsystem<RenderSystem>()) r->setNotice(std::string(kUnsavedProgressNotice));
#endif
    (void)setup;
}

bool clickUiObject(Object& object) {
#if IR_HAS_UI
    if (auto* b = object.getComponent<Button>()) return b->press();
#endif
    (void)object;
    return false;
}

bool slideUiObject(Object& object, float value) {
#if IR_HAS_UI
    if (auto* s = object.getComponent<Slider>()) {
        s->setValue(value);
        return true;
    }
#endif
    (void)object, (void)value;
    return false;
}

bool nudgeUiObject(Object& object, float fraction) {
#if IR_HAS_UI
    if (auto* s = object.getComponent<Slider>(); s && s->interactable) {
        s->setValue(s->value() + fraction * (s->maxValue - s->minValue));
        return true;
    }
#endif
    (void)object, (void)fraction;
    return false;
}

void pauseGame(World& world) {
    if (world.time().timeScale == 0) return;  // already paused
    Handle<Object> target;
    world.forEachActive([&](Object& o) {
        if (target) return;
        for (auto& c : o.components())
            if (c->classInfo().findMethod("OnPause")) target = &o;
    });
    if (Object* o = target.get()) o->sendMessage("OnPause");
}

}  // namespace ironshift
