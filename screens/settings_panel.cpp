// The settings screen's controls and what each one changes.
#include "screens/settings_panel.h"

#include <cmath>

#include "platform/ui/widgets.h"

using namespace ir;

namespace screens {

// Ties the settings screen's widgets to the stored settings in both directions. A widget's method
// passes its value to change(), which stores and applies it and then redraws the general page's
// controls from the store, so the store decides what they show. The general and controls pages
// share one panel and swap places, and Back walks out through them. A wait for a key belongs to
// the controls page and has to end before the screen closes.
void SettingsPanel::reflect(Reflector<SettingsPanel>& r) {
    r.referencesRequired()
        .field("panel", &SettingsPanel::panel)
        .field("musicSlider", &SettingsPanel::musicSlider)
        .field("effectsSlider", &SettingsPanel::effectsSlider)
        .field("lookSlider", &SettingsPanel::lookSlider)
        .field("languageLabel", &SettingsPanel::languageLabel)
        .field("shadowsLabel", &SettingsPanel::shadowsLabel)
        .field("shadowDetailLabel", &SettingsPanel::shadowDetailLabel)
        .field("graphicsLabel", &SettingsPanel::graphicsLabel)
        .field("renderScaleLabel", &SettingsPanel::renderScaleLabel)
        .field("fullscreenToggle", &SettingsPanel::fullscreenToggle)
        .field("invertToggle", &SettingsPanel::invertToggle)
        .field("vibrationToggle", &SettingsPanel::vibrationToggle)
        .field("generalPage", &SettingsPanel::generalPage)
        .field("controlsPage", &SettingsPanel::controlsPage)
        .field("bindingLabels", &SettingsPanel::bindingLabels)
        .field("controlsMessage", &SettingsPanel::controlsMessage);
    r.method("Open", &SettingsPanel::Open)
        .method("Close", &SettingsPanel::Close)
        .method("SetMusicVolume", &SettingsPanel::SetMusicVolume)
        .method("SetEffectsVolume", &SettingsPanel::SetEffectsVolume)
        .method("SetLookSensitivity", &SettingsPanel::SetLookSensitivity)
        .method("NextLanguage", &SettingsPanel::NextLanguage)
        .method("NextShadows", &SettingsPanel::NextShadows)
        .method("NextShadowDetail", &SettingsPanel::NextShadowDetail)
        .method("NextGraphics", &SettingsPanel::NextGraphics)
        .method("NextRenderScale", &SettingsPanel::NextRenderScale)
        .method("SetFullscreen", &SettingsPanel::SetFullscreen)
        .method("SetInvertLook", &SettingsPanel::SetInvertLook)
        .method("SetVibration", &SettingsPanel::SetVibration)
        .method("OpenControls", &SettingsPanel::OpenControls)
        .method("Back", &SettingsPanel::Back)
        .method("ChooseAction", &SettingsPanel::ChooseAction)
        .method("ResetBindings", &SettingsPanel::ResetBindings);
}

void SettingsPanel::Open() {
    // Close leaves the pages as they were, so opening puts the general page back even if the
    // screen was last closed on the controls page.
    generalPage->setActive(true);
    controlsPage->setActive(false);
    panel->setActive(true);
    // Values may have changed while the screen was hidden, for example the window size or the
    // language default, so the controls are read afresh.
    showValues();
}

void SettingsPanel::Close() {
    // update runs on this component's own object, not on the panel, so a wait left on would still
    // take and bind the next key pressed after the screen is hidden.
    stopWaiting();
    panel->setActive(false);
}

void SettingsPanel::OpenControls() {
    generalPage->setActive(false);
    controlsPage->setActive(true);
    // Clears whatever message an earlier visit left under the list.
    say("");
    showBindings();
}

void SettingsPanel::Back() {
    // Each call leaves one level. During a wait the first Back only cancels it, the second returns
    // to the general page and the third closes the screen.
    if (m_waiting >= 0) {
        stopWaiting();
        say("");
        showBindings();
    } else if (controlsPage->activeSelf()) {
        controlsPage->setActive(false);
        generalPage->setActive(true);
        showValues();
    } else {
        Close();
    }
}

bool SettingsPanel::isOpen() const { return panel && panel->activeSelf(); }

void SettingsPanel::change(Setting s, float v) {
    changeSetting(world(), s, v);
    // Redrawing from the store shows the value that was kept rather than the one asked for: a
    // volume of 1.4 leaves its slider at 1.
    showValues();
}

void SettingsPanel::step(Setting s) {
    const SettingInfo& info = settingInfo(s);
    // Steps by one, so it suits whole settings only; the render scale has its own step. Shadows at
    // 2 gives 3, which is past the maximum of 2 and wraps to 0.
    const float next = setting(s) + 1;
    change(s, next > info.max ? info.min : next);
}

void SettingsPanel::showValues() {
    // Setting without notifying keeps a redraw from raising the widgets' change events and leading
    // back into change().
    auto slide = [](const Handle<Object>& o, Setting s) { o->getComponent<Slider>()->setValueWithoutNotify(setting(s)); };
    auto toggle = [](const Handle<Object>& o, Setting s) {
        o->getComponent<Toggle>()->setIsOnWithoutNotify(setting(s) != 0);
    };
    // A stepping button shows its value's text: "settings.shadows.2" and so on.
    auto label = [](const Handle<Object>& o, const char* key, Setting s) {
        // The cast to int loses nothing, because the four settings shown this way are whole.
        o->getComponent<Text>()->setKey(std::string(key) + "." + std::to_string(int(setting(s))));
    };
    slide(musicSlider, Setting::MusicVolume);
    slide(effectsSlider, Setting::EffectsVolume);
    slide(lookSlider, Setting::LookSensitivity);
    label(languageLabel, "settings.languageName", Setting::Language);
    label(shadowsLabel, "settings.shadows", Setting::Shadows);
    label(shadowDetailLabel, "settings.shadowDetail", Setting::ShadowResolution);
    label(graphicsLabel, "settings.graphics", Setting::Graphics);
    // In per cent, to the nearest tenth: "settings.renderScale.70".
    renderScaleLabel->getComponent<Text>()->setKey("settings.renderScale." +
                                                   std::to_string(int(std::lround(setting(Setting::RenderScale) * 10)) * 10));
    toggle(fullscreenToggle, Setting::Fullscreen);
    toggle(invertToggle, Setting::InvertLook);
    toggle(vibrationToggle, Setting::Vibration);
}

}  // namespace screens
