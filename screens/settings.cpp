// The settings' table, their store keys and what each one changes in the running world.
#include "screens/settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"
#include "screens/controls.h"

namespace screens {
using namespace ir;

namespace {

// Keeps each setting as one number in the preference store, with its range and kind in a row of
// this table. A change is clamped, stored and then applied, and applying reads the value back from
// the store, so storing must come first. At startup the same steps run over the whole table. The
// GL renderer's name and the window callback sit in function-local statics and should be set
// before that pass, which otherwise runs without them. Rows are found by enum value, so their
// order must match Setting.
constexpr std::array<SettingInfo, size_t(Setting::Count)> kSettings{{
    {"musicVolume", 0, 1, false},
    {"effectsVolume", 0, 1, false},
    {"language", 0, 1, true},
    {"shadows", 0, 2, true},
    {"shadowResolution", 0, 1, true},
    {"fullscreen", 0, 1, true},
    {"windowWidth", 640, 7680, true},
    {"windowHeight", 360, 4320, true},
    {"lookSensitivity", 0.25f, 3, false},
    {"invertLook", 0, 1, true},
    {"vibration", 0, 1, true},
    {"renderScale", 0.5f, 1, false},
    {"graphics", 0, 1, true},
}};
constexpr std::array<std::string_view, 2> kLanguages{"zh", "en"};
// Indexed by the ShadowResolution value, whose 0 to 1 range keeps the lookup inside the array; a
// third size needs a wider range in the table as well.
constexpr int kShadowTexels[] = {1024, 2048};

std::string& glRenderer() {
    static std::string renderer;
    return renderer;
}

DisplayApplier& displayApplier() {
    static DisplayApplier applier;
    return applier;
}

float clampInto(Setting s, float v) {
    const SettingInfo& i = settingInfo(s);
    // NaN would pass through std::clamp unchanged because its comparisons are false, so non-finite
    // input becomes the default first. Infinity therefore gives the default too, not the end of
    // the range.
    if (!std::isfinite(v)) return defaultSetting(s);
    v = std::clamp(v, i.min, i.max);
    // Rounding cannot leave the range, since the whole settings have whole limits: 2.4 for Shadows
    // clamps to 2, and 0.5 for a toggle rounds to 1.
    return i.whole ? std::round(v) : v;
}

void store(Setting s, float v) {
    if (settingInfo(s).whole) prefs().setInt(settingKey(s), int(v));
    else prefs().setFloat(settingKey(s), v);
}

// Sends the fullscreen flag and both sizes together whichever of the three changed, so a full pass
// over the settings calls the applier three times with the same values. Does nothing until an
// applier is installed.
void applyDisplay() {
    if (displayApplier())
        displayApplier()(setting(Setting::Fullscreen) != 0,
                         {int(setting(Setting::WindowWidth)), int(setting(Setting::WindowHeight))});
}

void apply(World& world, Setting s) {
    const float v = setting(s);
    switch (s) {
        case Setting::MusicVolume:
            if (AudioSystem* a = audio(world)) a->setMusicVolume(v);
            break;
        case Setting::EffectsVolume:
            if (AudioSystem* a = audio(world)) a->setEffectsVolume(v);
            break;
        case Setting::Language: translations().setLanguage(languageCode(int(v))); break;
        case Setting::Shadows:
            if (RenderSystem* r = renderer(world)) r->setShadowQuality(ShadowQuality(int(v)));
            break;
        case Setting::ShadowResolution:
            if (RenderSystem* r = renderer(world)) r->setShadowResolution(kShadowTexels[int(v)]);
            break;
        case Setting::Fullscreen:
        case Setting::WindowWidth:
        case Setting::WindowHeight: applyDisplay(); break;
        case Setting::LookSensitivity:
        case Setting::InvertLook:
            if (InputSystem* in = world.subsystem<InputSystem>())
                in->setLookPreferences(setting(Setting::LookSensitivity), setting(Setting::InvertLook) != 0);
            break;
        case Setting::Vibration:
            if (InputSystem* in = world.subsystem<InputSystem>()) in->setVibration(v != 0);
            break;
        case Setting::RenderScale:
            if (RenderSystem* r = renderer(world)) r->setRenderScale(v);
            break;
        case Setting::Graphics:
            if (RenderSystem* r = renderer(world)) r->setGraphicsQuality(GraphicsQuality(int(v)));
            break;
        case Setting::Count: break;
    }
}

// A stored value outside its range (or a fraction for a whole setting) is put right once.
void clampStored(Setting s) {
    const std::string key = settingKey(s);
    // A key that was never stored stays absent, so its default stays live: the language goes on
    // following the locale and the graphics level the GL renderer.
    if (!prefs().hasKey(key)) return;
    const float stored = prefs().getFloat(key), fixed = clampInto(s, stored);
    // A stored NaN is unequal to everything, so it goes on to be replaced as well.
    if (fixed == stored) return;
    char line[160];
    std::snprintf(line, sizeof line, "settings: %s %g is out of range; using %g", key.c_str(), double(stored),
                  double(fixed));
    logWarning(line);
    store(s, fixed);
}

}  // namespace

const SettingInfo& settingInfo(Setting s) { return kSettings[size_t(s)]; }

std::string settingKey(Setting s) { return std::string("settings.") + settingInfo(s).name; }

float defaultSetting(Setting s) {
    switch (s) {
        case Setting::MusicVolume: return 0.8f;
        case Setting::Language: return float(systemLanguage());
        // The level a player set before the settings screen existed, when it is in range.
        case Setting::Shadows:
            // The old level is clamped, so a stored 5 counts as 2. It matters only until a value
            // is stored under this setting's own key.
            return prefs().hasKey("ShadowQuality") ? std::clamp(float(prefs().getInt("ShadowQuality")), 0.0f, 2.0f)
                                                   : float(ShadowQuality::Fast);
        case Setting::WindowWidth: return 1280;
        case Setting::WindowHeight: return 720;
        case Setting::LookSensitivity:
        case Setting::EffectsVolume:
        case Setting::Vibration:
        case Setting::RenderScale: return 1;
        case Setting::Graphics:
            return float(isLowEndRenderer(glRenderer()) ? GraphicsQuality::Low : GraphicsQuality::High);
        // Covers ShadowResolution, Fullscreen and InvertLook, which start low or off.
        default: return 0;
    }
}

float setting(Setting s) {
    const std::string key = settingKey(s);
    // Reading clamps without writing back; only clampStored repairs the store.
    return prefs().hasKey(key) ? clampInto(s, prefs().getFloat(key)) : defaultSetting(s);
}

void changeSetting(World& world, Setting s, float value) {
    store(s, clampInto(s, value));
    apply(world, s);
}

void applySettings(World& world) {
    for (int i = 0; i < int(Setting::Count); ++i) {
        clampStored(Setting(i));
        apply(world, Setting(i));
    }
    applyBindings(world);
}

void setGlRenderer(std::string renderer) { glRenderer() = std::move(renderer); }

void setDisplayApplier(DisplayApplier applier) { displayApplier() = std::move(applier); }

void rememberWindowSize(glm::ivec2 size) {
    // Stored without being applied: the window already has this size, and going through
    // changeSetting would call the display applier in answer to a resize.
    store(Setting::WindowWidth, clampInto(Setting::WindowWidth, float(size.x)));
    store(Setting::WindowHeight, clampInto(Setting::WindowHeight, float(size.y)));
}

float nextRenderScale(float scale) {
    // The next tenth above (a hand-stored 0.73 steps to 0.8), past 1 back to the smallest.
    const float next = (std::floor(scale * 10 + 1e-3f) + 1) / 10;
    return next > 1.001f ? settingInfo(Setting::RenderScale).min : next;
}

std::string_view languageCode(int language) {
    return kLanguages[size_t(std::clamp(language, 0, int(kLanguages.size()) - 1))];
}

// Only the first two letters count: zh_CN.UTF-8 gives 0, while de_DE, C or no variable at all
// gives 1. A variable set to nothing is passed over like an unset one.
int systemLanguage() {
    // The first of the locale variables that is set decides, as the C library's own lookup does.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(name); v && *v) return std::string_view(v).substr(0, 2) == "zh" ? 0 : 1;
    return 1;
}

}  // namespace screens
