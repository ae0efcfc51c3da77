// The player's settings: each is a number saved at once in the progress store under a key of
// its own ("settings." and the setting's name, a prefix no game key uses) and applied to the
// running world at once: the music and effects volumes to the audio, the language to the
// translation table, the shadows to the renderer, the look to the input, vibration to the
// controllers' rumble, fullscreen and the remembered window size to the window. A stored value
// that is out of range, or not a number of the right kind, is clamped to the range with a
// warning (and stored clamped, so the warning is given once).
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace ir {
class World;
}

namespace screens {

enum class Setting {
    MusicVolume,      // 0..1
    EffectsVolume,    // 0..1
    Language,         // 0 中文, 1 English (the default follows the system locale)
    Shadows,          // 0 off, 1 fast, 2 full
    ShadowResolution, // 0 low (1024 texels), 1 high (2048)
    Fullscreen,       // 0 or 1
    WindowWidth,      // pixels, remembered from the last windowed size
    WindowHeight,
    LookSensitivity,  // 0.25..3, a factor on every look input
    InvertLook,       // 0 or 1: vertical look inverted
    Vibration,        // 0 or 1: controller rumble on hits and crashes
    RenderScale,      // 0.5..1: the share of the screen's width and height the 3D scene is drawn at
    Graphics,         // 0 low, 1 high (ir::GraphicsQuality); the default follows the GL renderer
    Count
};

struct SettingInfo {
    const char* name;  // the store key after "settings."
    float min, max;
    bool whole;        // integers only
};
const SettingInfo& settingInfo(Setting s);
// "settings.musicVolume"
std::string settingKey(Setting s);

// The value now: the stored one clamped into its range, else the default.
float setting(Setting s);
float defaultSetting(Setting s);
// Clamps, stores at once and applies to `world`.
void changeSetting(ir::World& world, Setting s, float value);
// Reads every stored setting (clamping bad ones with a warning) and applies them all; the
// executable calls it once the engine is installed.
void applySettings(ir::World& world);
// The window is the executable's: it installs what applies fullscreen and the window size.
using DisplayApplier = std::function<void(bool fullscreen, glm::ivec2 windowSize)>;
void setDisplayApplier(DisplayApplier applier);
// The executable reports a windowed size the player chose by resizing, to be remembered.
void rememberWindowSize(glm::ivec2 size);

// The GL renderer the window's context runs on (GL_RENDERER), which chooses the graphics level
// until the player picks one: low on a software rasteriser or a weak GPU, else high. The
// executable reports it once the renderer has started; empty (headless): high.
void setGlRenderer(std::string renderer);

// The render scale the settings screen's button steps to after `scale`: tenths from 0.5 to 1,
// then back to 0.5.
float nextRenderScale(float scale);

// The language codes of Setting::Language, in order, and the system locale's choice.
std::string_view languageCode(int language);
int systemLanguage();

}  // namespace screens
