// The settings screen, opened from the main menu and from the pause screen: sliders for the
// music and effects volumes and the look sensitivity, buttons that step through the language,
// the shadows and their detail, the graphics level and the render scale, toggles for fullscreen, inverted look and
// vibration; and a controls page listing the actions with their key and controller button:
// choosing one waits for the next key or button (Escape or the controller's Back cancels) and
// binds it, "reset all" puts back the table's own. Every change is saved and applied at once
// (screens/settings.h, screens/controls.h). Sits on an always-active object; `panel` is the
// screen it shows and hides.
#pragma once
#include <string>
#include <vector>

#include "platform/input/bindings.h"
#include "platform/object/reflect.h"
#include "screens/settings.h"

namespace screens {

class SettingsPanel : public ir::Behaviour {
    IR_COMPONENT(SettingsPanel)
public:
    ir::Handle<ir::Object> panel;
    ir::Handle<ir::Object> musicSlider, effectsSlider, lookSlider;          // Slider
    ir::Handle<ir::Object> languageLabel, shadowsLabel, shadowDetailLabel, graphicsLabel,
        renderScaleLabel;  // Text on the stepping buttons
    ir::Handle<ir::Object> fullscreenToggle, invertToggle, vibrationToggle;  // Toggle
    ir::Handle<ir::Object> generalPage, controlsPage;
    std::vector<ir::Handle<ir::Object>> bindingLabels;  // Text on each action's button, in the table's order
    ir::Handle<ir::Object> controlsMessage;             // Text under the list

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
    void NextGraphics() { step(Setting::Graphics); }
    void NextRenderScale() { change(Setting::RenderScale, nextRenderScale(setting(Setting::RenderScale))); }
    void SetFullscreen(bool on) { change(Setting::Fullscreen, on ? 1.0f : 0.0f); }
    void SetInvertLook(bool on) { change(Setting::InvertLook, on ? 1.0f : 0.0f); }
    void SetVibration(bool on) { change(Setting::Vibration, on ? 1.0f : 0.0f); }
    void OpenControls();
    // Leaves what is open now: a wait for a key, the controls page, the screen.
    void Back();
    void ChooseAction(int index);
    void ResetBindings();
    void update() override;
    // The action waited for (-1: none), for tests.
    int waitingFor() const { return m_waiting; }

private:
    void change(Setting s, float v);
    // The next value of a stepped setting, back to its first after the last.
    void step(Setting s);
    // Puts every control where the stored settings are, without notifying.
    void showValues();
    void showBindings();
    void bindPressed(ir::InputDevice device, const std::string& name);
    void say(const std::string& key, std::vector<std::string> args = {});
    void stopWaiting();
    int m_waiting = -1;
};

}  // namespace screens
