// Content pictures through stb_image; see the header.
#include "platform/render/image.h"

#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>

#include "platform/render/mesh.h"

namespace ir {

// `out` is emptied before anything can fail, so a failed call never leaves the previous picture in
// it.
bool loadContentImage(const std::string& path, ImageData& out, std::string& error) {
    out = ImageData{};
    std::filesystem::path file;
    if (!resolveContentFile(path, file)) {
        error = "no such file under the content root";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so `channels` is only the
    // file's own count and the copy below can rely on 4 bytes a pixel.
    unsigned char* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = std::string("it does not decode (") + (why ? why : "unknown reason") + ")";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace ir
