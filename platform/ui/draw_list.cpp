// Draw-list helpers and the headless monospace text measurer.
#include "platform/ui/draw_list.h"

#include "platform/log/utf.h"

namespace ir {

// Alpha is multiplied along with the colour channels, so two half-transparent colours (0.5 and
// 0.5) give 0.25.
Color operator*(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

size_t UiDrawList::itemCount() const {
    size_t n = 0;
    for (const auto& c : canvases) n += c.items.size();
    return n;
}

// Line breaks take no width, and the font name has no effect on the estimate.
float MonospaceMeasurer::advance(char32_t cp, float fontSize, std::string_view) const {
    if (cp == '\n' || cp == '\r') return 0;
    return isWideChar(cp) ? fontSize : fontSize * 0.5f;
}

float MonospaceMeasurer::lineHeight(float fontSize, std::string_view) const {
    return fontSize * 1.2f;
}

// Adds each character's own advance, with no adjustment between neighbours, and does not split at
// newlines, so callers pass one line at a time.
float measureLine(const TextMeasurer& m, std::string_view utf8, float fontSize,
                  std::string_view font) {
    float w = 0;
    for (char32_t cp : decodeUtf8ForDisplay(utf8)) w += m.advance(cp, fontSize, font);
    return w;
}

}  // namespace ir
