// What the layout tests look for on a screen: every control and text inside the safe area, no
// text cut off or a word cut across lines, no two controls of one screen on top of each other. Shared by the headless
// layout test and the windowed screenshots.
#pragma once
#include <cctype>
#include <string>
#include <vector>

#include "platform/render/font.h"
#include "platform/scene/scene.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"

namespace ironshift::test {

// The game's own font metrics, as the window's renderer gives them to the UI.
class GameFont final : public ir::TextMeasurer {
public:
    explicit GameFont(ir::FontAtlas& font) : m_font(font) { m_font.ensureLoaded(); }
    float advance(char32_t cp, float size, std::string_view) const override { return m_font.advance(uint32_t(cp), size); }
    float lineHeight(float size, std::string_view) const override { return m_font.lineHeight(size); }

private:
    ir::FontAtlas& m_font;
};

struct LayoutItem {
    std::string path;
    ir::UiRect rect;  // pixels
    bool control;
};

inline bool overlaps(const ir::UiRect& a, const ir::UiRect& b) {
    const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
    return hi.x - lo.x > 1 && hi.y - lo.y > 1;
}

inline bool inside(const ir::UiRect& inner, const ir::UiRect& outer) {
    return inner.min.x >= outer.min.x - 1 && inner.min.y >= outer.min.y - 1 && inner.max.x <= outer.max.x + 1 &&
           inner.max.y <= outer.max.y + 1;
}

// A word of `text` cut by a line break (letters on both sides of the break that the text writes
// together), or "".
inline std::string cutWord(const std::string& text, const std::vector<std::string>& lines) {
    auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& a = lines[i];
        const std::string& b = lines[i + 1];
        if (a.empty() || b.empty() || !letter(a.back()) || !letter(b.front())) continue;
        const std::string joined = a.substr(a.rfind(' ') + 1) + b.substr(0, b.find(' '));
        if (text.find(joined) != std::string::npos) return joined;
    }
    return {};
}

// Controls and texts shown under `o`, each with its rectangle; a text's fault (cut off) is
// added to `faults`.
inline void collectLayout(ir::Object& o, std::vector<LayoutItem>& items, std::vector<std::string>& faults,
                          const ir::TextMeasurer& m) {
    using namespace ir;
    if (!o.activeInHierarchy()) return;
    auto* sel = o.getComponent<Selectable>();
    if (sel && sel->isActiveAndEnabled() && o.getComponent<RectTransform>())
        items.push_back({o.path(), o.getComponent<RectTransform>()->screenRect(), true});
    if (auto* t = o.getComponent<Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) {
        const UiRect box = t->rectTransform()->canvasRect();
        const std::vector<std::string> lines = t->layoutLines();
        const float height = float(lines.size()) * m.lineHeight(t->drawnFontSize(), t->font) * t->lineSpacing;
        if (const std::string cut = cutWord(t->text, lines); !cut.empty())
            faults.push_back(o.path() + ": \"" + cut + "\" is cut across two lines");
        if (height > box.size().y + 1) faults.push_back(o.path() + ": its text needs " + std::to_string(int(height)) +
                                                        " of " + std::to_string(int(box.size().y)) + " units high");
        items.push_back({o.path(), t->screenRect(), false});
    }
    for (int i = 0; i < o.transform().childCount(); ++i) collectLayout(o.transform().child(i).object(), items, faults, m);
}

// What goes wrong with the screen whose root object is named `root`.
inline std::vector<std::string> layoutFaults(ir::World& world, const std::string& root) {
    using namespace ir;
    std::vector<std::string> faults;
    Object* o = world.find(root);
    if (!o) return {"no " + root + " on screen"};
    std::vector<LayoutItem> items;
    collectLayout(*o, items, faults, ui(world)->textMeasurer());
    const UiRect safe = ui(world)->safeArea();
    for (const LayoutItem& i : items)
        if (!inside(i.rect, safe)) faults.push_back(i.path + " leaves the safe area");
    for (size_t a = 0; a < items.size(); ++a)
        for (size_t b = a + 1; b < items.size(); ++b)
            if (items[a].control && items[b].control && overlaps(items[a].rect, items[b].rect) &&
                items[b].path.rfind(items[a].path + "/", 0) != 0)
                faults.push_back(items[a].path + " overlaps " + items[b].path);
    return faults;
}

}  // namespace ironshift::test
