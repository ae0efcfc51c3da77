// Pictures from the content folder (model textures, textures named by a renderer, UI sprites),
// decoded to 8-bit RGBA. The renderer and `ironshift --check` both decode through here, so a
// file the check accepts is one the game can draw.
#pragma once
#include <string>
#include <vector>

namespace ir {

struct ImageData {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // rows from the top, 4 bytes a pixel
};

// Decodes the content file `path` (relative to the content root; PNG, as the generators write).
// False with the reason in `error` when it is missing, outside the root or does not decode.
bool loadContentImage(const std::string& path, ImageData& out, std::string& error);

}  // namespace ir
