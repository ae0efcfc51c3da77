// A one-triangle glTF model built in memory, as .gltf JSON or a .glb container, for the reader's
// tests and the GL test that draws a model.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ir {

inline std::string base64(const std::string& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        for (int k = 3; k >= 0; --k) out += t[(v >> (6 * k)) & 63];
    }
    if (i < in.size()) {
        uint32_t v = uint32_t(uint8_t(in[i])) << 16 | (i + 1 < in.size() ? uint32_t(uint8_t(in[i + 1])) << 8 : 0);
        out += t[(v >> 18) & 63];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

template <class T>
inline void put(std::string& b, const std::vector<T>& v) {
    b.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

// One triangle in glTF axes (x to the left), facing glTF +z (counter-clockwise seen from
// there), with a red material and a node that moves it up by 2. Buffer: 3 positions, then 3
// uint16 indices.
struct TriangleModel {
    std::string bin;
    nlohmann::json json;
    TriangleModel() {
        put(bin, std::vector<float>{0, 0, 0, -1, 0, 0, 0, 1, 0});
        put(bin, std::vector<uint16_t>{0, 2, 1});
        bin.append(2, '\0');
        json = {{"asset", {{"version", "2.0"}}},
                {"scene", 0},
                {"scenes", {{{"nodes", {0}}}}},
                {"nodes", {{{"mesh", 0}, {"translation", {0, 2, 0}}}}},
                {"meshes", {{{"primitives", {{{"attributes", {{"POSITION", 0}}}, {"indices", 1}, {"material", 0}}}}}}},
                {"materials", {{{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}}}}},
                {"buffers", {{{"byteLength", bin.size()}}}},
                {"bufferViews", {{{"buffer", 0}, {"byteOffset", 0}, {"byteLength", 36}},
                                 {{"buffer", 0}, {"byteOffset", 36}, {"byteLength", 6}}}},
                {"accessors", {{{"bufferView", 0}, {"componentType", 5126}, {"count", 3}, {"type", "VEC3"}},
                               {{"bufferView", 1}, {"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}}}}};
    }
    std::string glb() const {
        std::string j = json.dump();
        while (j.size() % 4) j += ' ';
        std::string out;
        auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        u32(0x46546C67);
        u32(2);
        u32(uint32_t(12 + 8 + j.size() + 8 + bin.size()));
        u32(uint32_t(j.size()));
        u32(0x4E4F534A);
        out += j;
        u32(uint32_t(bin.size()));
        u32(0x004E4942);
        out += bin;
        return out;
    }
};


}  // namespace ir
