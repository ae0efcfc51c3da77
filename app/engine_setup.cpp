// The engine's modules and the game's, each described once: its component classes and, for a
// subsystem, how it is installed. The table's order is the order subsystems join the world,
// which is the order of their phases within a frame.
#include "app/engine_setup.h"

#include "avatars/register.h"
#include "combat/register.h"
#include "core/register.h"
#include "frontend/register.h"
#include "host/register.h"
#include "objectives/register.h"
#include "platform/anim/register.h"
#include "platform/audio/audio.h"
#include "platform/audio/register.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/nav/register.h"
#include "platform/particles/register.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/services/register.h"
#include "platform/store/store.h"
#include "platform/ui/register.h"
#include "platform/ui/translations.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/register.h"
#include "screens/register.h"
#include "screens/ui_manager.h"

namespace ironshift {
using namespace ir;

namespace {

struct ModuleDescriptor {
    void (*registerClasses)();                    // null: no component classes
    void (*install)(World&, const EngineSetup&);  // null: no subsystem (nor set-up of one)
};

const ModuleDescriptor kModules[] = {
    // Input goes first in the frame, so every other subsystem sees this frame's edges.
    {nullptr, [](World& w, const EngineSetup&) { installInput(w); }},
    {registerUiClasses, [](World& w, const EngineSetup&) { installUi(w); }},
    {nullptr, [](World& w, const EngineSetup&) { w.addSubsystem(std::make_unique<SceneManager>(w)); }},
    {registerPhysicsClasses, [](World& w, const EngineSetup&) { installPhysics(w); }},
    {registerNavClasses, [](World& w, const EngineSetup&) { installNav(w); }},
    {registerAnimClasses, [](World& w, const EngineSetup&) { installAnim(w); }},
    {registerParticlesClasses, [](World& w, const EngineSetup&) { installParticles(w); }},
    {registerAudioClasses,
     [](World& w, const EngineSetup& s) {
         installAudio(w, s.headless ? AudioBackendKind::Null : AudioBackendKind::Auto);
     }},
    {registerServicesClasses, [](World& w, const EngineSetup&) { installServices(w); }},
    {registerRenderClasses,
     [](World& w, const EngineSetup& s) {
         installRender(w, s.headless);
         if (auto* r = w.subsystem<RenderSystem>()) r->setNotice(sessionNotice({}));
     }},
    {registerVehiclesClasses, nullptr},
    {registerCoreClasses, [](World& w, const EngineSetup&) { core::chooseLevelOnLoad(w); }},
    {registerScreensClasses, nullptr},
    {registerFrontendClasses, nullptr},
    {registerAvatarsClasses, nullptr},
    {registerObjectivesClasses, nullptr},
    {registerCombatClasses, nullptr},
    {registerHostClasses, nullptr},
};

}  // namespace

std::string sessionNotice(const std::string& crashReportFile) {
    auto text = [](const char* key, std::string_view fallback) {
        return translations().has(key) ? translations().text(key) : std::string(fallback);
    };
    std::string notice;
    if (!prefs().memoryReason().empty()) notice = text("notice.unsaved", kUnsavedProgressNotice);
    if (!crashReportFile.empty()) {
        std::string crashed = text("notice.crashed", kCrashNotice);
        if (size_t at = crashed.find("{0}"); at != std::string::npos) crashed.replace(at, 3, crashReportFile);
        notice += (notice.empty() ? "" : "   ") + crashed;
    }
    return notice;
}

void registerAllClasses() {
    for (const ModuleDescriptor& m : kModules)
        if (m.registerClasses) m.registerClasses();
}

void installEngine(World& world, const EngineSetup& setup) {
    for (const ModuleDescriptor& m : kModules)
        if (m.install) m.install(world, setup);
}

void enterBackground(World& world) {
    pauseGame(world);
    AudioListener::setPause(world, true);
    prefs().writeThrough();
}

void enterForeground(World& world) { AudioListener::setPause(world, false); }

void loadTranslations() {
    std::string error;
    if (!translations().load(contentRoot() / kTranslationFile, error)) logError("translations: " + error);
}

void pauseGame(World& world) {
    if (world.time().timeScale == 0) return;  // already paused
    // The mission screens pause the game (the menu scenes have none); a fault is logged like
    // any callback's.
    std::vector<screens::UIManager*> found = world.findObjectsOfType<screens::UIManager>();
    if (found.empty()) return;
    screens::UIManager& ui = *found.front();
    // A mission still loading (its screens not started, the director's references not yet
    // set) pauses as soon as it has started: at the next delayed-call phase, after Start.
    if (!ui.hasStarted()) {
        ui.invoke(&screens::UIManager::OnPause, 0);
        return;
    }
    world.guarded(ui, "OnPause", [&] { ui.OnPause(); });
}

}  // namespace ironshift
