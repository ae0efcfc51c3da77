// The settings screen, opened from the main menu and from the pause screen: sliders for the
// music and effects volumes and the look sensitivity, buttons that step through the language,
// the shadows and their detail and the render scale, toggles for fullscreen, inverted look and vibration. Every
// change is saved and applied at once (screens/settings.h). Sits on an always-active object;
// `panel` is the screen it shows and hides.
#pragma once
#include "platform/object/reflect.h"
#include "screens/settings.h"

namespace screens {

class SettingsPanel : public ir::Behaviour {
    IR_COMPONENT(SettingsPanel)
public:
    ir::Handle<ir::Object> panel;
    ir::Handle<ir::Object> musicSlider, effectsSlider, lookSlider;          // Slider
    ir::Handle<ir::Object> languageLabel, shadowsLabel, shadowDetailLabel, renderScaleLabel;  // Text on the stepping buttons
    ir::Handle<ir::Object> fullscreenToggle, invertToggle, vibrationToggle;  // Toggle

    static void reflect(ir::Reflector<SettingsPanel>& r);

    void Open();
    void Close();
    bool isOpen() const;

    void SetMusicVolume(float v) { change(Setting::MusicVolume, v); }
    void SetEffectsVolume(float v) { change(Setting::EffectsVolume, v); }
    void SetLookSensitivity(float v) { change(Setting::LookSensitivity, v); }
    void NextLanguage() { step(Setting::Language); }
    void NextShadows() { step(Setting::Shadows); }
    void NextShadowDetail() { step(Setting::ShadowResolution); }
    void NextRenderScale() { change(Setting::RenderScale, nextRenderScale(setting(Setting::RenderScale))); }
    void SetFullscreen(bool on) { change(Setting::Fullscreen, on ? 1.0f : 0.0f); }
    void SetInvertLook(bool on) { change(Setting::InvertLook, on ? 1.0f : 0.0f); }
    void SetVibration(bool on) { change(Setting::Vibration, on ? 1.0f : 0.0f); }

private:
    void change(Setting s, float v);
    // The next value of a stepped setting, back to its first after the last.
    void step(Setting s);
    // Puts every control where the stored settings are, without notifying.
    void showValues();
};

}  // namespace screens
