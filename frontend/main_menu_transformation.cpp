// The menu robot showcase; see the header.
#include "frontend/main_menu_transformation.h"

#include "platform/anim/anim.h"
#include "platform/log/log.h"
#include "platform/loop/world.h"

using namespace ir;

namespace frontend {

void MainMenuTransformation::onEnable() { startSequence(StartTransformation()); }

void MainMenuTransformation::EnableTransformation() { startSequence(StartTransformation()); }

void MainMenuTransformation::DisableTransformation() {
    for (auto& model : robotTransform)
        if (Object* o = model.get()) o->setActive(false);
    // Deactivating the showcase ends its running sequences.
    object().setActive(false);
}

Sequence MainMenuTransformation::StartTransformation() {
    // Without models a new round would start at once, forever, inside this frame.
    if (robotTransform.empty()) {
        logError("MainMenuTransformation on " + object().path() + " has no models to show");
        co_return;
    }
    for (size_t i = 0; i < robotTransform.size(); ++i) {
        Object& model = *robotTransform[i];
        model.setActive(true);
        if (auto* animator = model.getComponent<Animator>()) animator->setTrigger(model.name());
        const float delay = i < delayTransform.size() ? delayTransform[i] : 0.0f;
        if (i >= delayTransform.size())
            logError("MainMenuTransformation: no delay for model " + std::to_string(i) + "; shown one frame");
        co_await waitSeconds(delay);
        model.setActive(false);
    }
    // The next round shows model 0 in this same frame: no gap between rounds.
    startSequence(StartTransformation());
}

void MainMenuTransformation::reflect(Reflector<MainMenuTransformation>& r) {
    r.referencesRequired()
        .field("robotTransform", &MainMenuTransformation::robotTransform)
        .field("delayTransform", &MainMenuTransformation::delayTransform);
    r.method("EnableTransformation", &MainMenuTransformation::EnableTransformation)
        .method("DisableTransformation", &MainMenuTransformation::DisableTransformation);
}

}  // namespace frontend
