// The UI subsystem: at the start of every frame it routes the pointer and the touches of the
// world's input to the widgets (hit testing in draw order, topmost first), and after the
// after-frame callbacks it builds the frame's draw list for the renderer. It works on a virtual screen size
// when there is no window, so tests, scripted input and the autopilot can press widgets by
// their object path. Buttons and sliders that name a virtual input as their shortcut answer to it
// (keys and controllers reach the UI that way, through the binding table).
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/loop/world.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/virtual_controls.h"
#include "platform/ui/widgets.h"

namespace ir {

class KeyNavigation;

class UiSystem : public Subsystem {
public:
    explicit UiSystem(World& world);
    ~UiSystem() override;

    // --- the screen ----------------------------------------------------------------------
    // Pixels; the window backend sets it on every resize. Default 1280 x 720.
    void setScreenSize(glm::vec2 size);
    glm::vec2 screenSize() const { return m_screenSize; }
    // Pixels per inch of the screen; 0 (the default, and headless) when unknown.
    void setScreenDpi(float dpi) { m_screenDpi = dpi > 0 ? dpi : 0; }
    float screenDpi() const { return m_screenDpi; }
    // The part of the screen not covered by notches or rounded corners (default: all of it),
    // as a rectangle, or as insets in pixels from the left, top, right and bottom edges that
    // follow the screen's size.
    void setSafeArea(const UiRect& r) { m_safeArea = r; m_safeAreaSet = true; }
    void setSafeInsets(glm::vec4 leftTopRightBottom) {
        m_safeInsets = glm::max(leftTopRightBottom, glm::vec4(0));
        m_safeAreaSet = false;
    }
    UiRect safeArea() const;

    // --- text measuring ------------------------------------------------------------------
    // The renderer installs its font's metrics; nullptr goes back to the monospace estimate.
    void setTextMeasurer(std::shared_ptr<TextMeasurer> m);
    const TextMeasurer& textMeasurer() const { return *m_measurer; }

    // --- hit testing ---------------------------------------------------------------------
    // Graphics under a screen point that are raycast targets, topmost first (screen-space
    // canvases only; active and enabled graphics on enabled canvases).
    std::vector<Graphic*> raycastAll(glm::vec2 screenPos) const;
    // The widget a press at this point would reach: the first handler on the topmost hit
    // graphic's object or its ancestors. nullptr when the topmost hit has none, or the one it
    // has does not accept events now (it still blocks what lies under it).
    PointerHandler* handlerAt(glm::vec2 screenPos) const;

    // --- scripted input ------------------------------------------------------------------
    // The screen centre of the object at `path` ("/Canvas/Panel/OkButton"); empty if there is
    // no such active UI object.
    std::optional<glm::vec2> screenCenterOf(std::string_view path) const;
    // A tap at the centre of the object at `path`, through hit testing as a finger would give
    // it: press now, release at the next frame's routing. False when the object is missing or
    // something else (or nothing accepting) is on top there.
    bool tap(std::string_view path);
    // A tap at a screen point (same timing as tap).
    void tapAt(glm::vec2 screenPos);

    // --- the frame -----------------------------------------------------------------------
    void beginFrame() override;
    void lateFrame(float dt) override;
    void sceneChanged() override;

    // Rebuilt in lateFrame every frame; the renderer reads it in its render hook.
    const UiDrawList& drawList() const { return m_drawList; }
    void rebuildDrawList();
    // Shows keyed texts in the current language, lays out safe areas and sets selectable
    // tints (done at the start of each frame and before each draw-list build).
    void refreshLayout();

    // Screen-space canvases in draw order (back to front), then their graphics in draw order.
    std::vector<Canvas*> canvasesInDrawOrder() const;
    std::vector<Graphic*> graphicsInDrawOrder(const Canvas& canvas) const;

    // UI components announce themselves when enabled and disabled, so the UI never scans the
    // whole world each frame (canvases, selectables, safe areas, look pads).
    void track(Component& c, bool on);
    // Whether this navigation is the one that answers the menu keys: enabled last among those
    // on screen.
    bool answersKeys(const KeyNavigation& n) const;

private:
    enum class Source { Mouse, Touch, Script };
    struct PointerState {
        Source source = Source::Touch;
        glm::vec2 position{0};
        glm::vec2 pressPosition{0};
        Handle<Component> target;  // the handler pressed (a component implementing it)
        bool down = false;
    };
    struct ScriptedTap {
        glm::vec2 position;
        int id;
        int framesLeft;  // 1: press this frame; 0: release this frame
    };
    struct Laid {
        Graphic* graphic;
        UiRect rect;  // pixels for screen space, canvas units for world space
    };
    // Every enabled graphic of the canvas, in draw order, with its rectangle (one top-down pass).
    std::vector<Laid> layOut(const Canvas& canvas) const;
    // Raycast targets of all screen-space canvases, topmost first; kept while routing until an
    // event callback runs (it may change what is on screen).
    const std::vector<Laid>& hitList();
    std::vector<Laid> collectHits() const;
    Component* handlerFromHits(const std::vector<Laid>& hits, glm::vec2 screenPos) const;
    void routePointer(int id, glm::vec2 pos, bool down, Source source);
    void runShortcuts();
    Object* findByPath(std::string_view path) const;
    std::vector<Canvas*> allCanvasesInDrawOrder() const;
    void updateHover(glm::vec2 pos);
    static PointerHandler* asHandler(Component* c);
    Component* handlerComponentAt(glm::vec2 screenPos) const;

    World& m_world;
    glm::vec2 m_screenSize{1280, 720};
    float m_screenDpi = 0;
    UiRect m_safeArea;
    glm::vec4 m_safeInsets{0};
    bool m_safeAreaSet = false;
    std::shared_ptr<TextMeasurer> m_measurer;
    std::map<int, PointerState> m_pointers;
    Handle<Component> m_hovered;
    glm::vec2 m_lastMouse{0};
    bool m_mouseSeen = false;
    std::vector<ScriptedTap> m_taps;
    int m_nextScriptedId = 1000000;
    UiDrawList m_drawList;
    std::vector<Handle<Canvas>> m_canvases;
    std::vector<Handle<Selectable>> m_selectables;
    std::vector<Handle<SafeArea>> m_safeAreas;
    std::vector<Handle<KeyNavigation>> m_navigations;
    std::vector<Handle<TouchPad>> m_pads;
    std::vector<Handle<Text>> m_keyedTexts;
    std::vector<Laid> m_hits;
    bool m_hitsValid = false;
};

// The UI of a world (nullptr before installUi).
UiSystem* ui(World& world);

}  // namespace ir
