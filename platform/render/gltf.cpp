// glTF 2.0 reading: containers, buffers, accessors, primitives and the node tree.
#include "platform/render/gltf.h"

#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>
#include "platform/log/read_file.h"
#include "platform/object/json_text.h"
#include <sstream>
#include <stdexcept>

namespace ir {
namespace {

using Json = nlohmann::json;

// Thrown for whatever the reader refuses. parseGltf and loadGltf catch it as std::exception, which
// also covers what the JSON library throws from at() and get(), so both kinds end up as the error
// text.
struct GltfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The noreturn mark lets functions such as componentSize and componentCount end in a call to this
// without returning a value.
[[noreturn]] void fail(const std::string& what) { throw GltfError(what); }

// Compared with words from readU32, which copies bytes in the machine's own order, so these values
// match on a little-endian machine.
constexpr uint32_t kGlbMagic = 0x46546C67, kChunkJson = 0x4E4F534A, kChunkBin = 0x004E4942;
// Caps the vertices of the whole model, not of one primitive; indices may number three times as
// many. Both totals fit a uint32_t, so adding a primitive's first vertex to an index cannot wrap.
constexpr size_t kMaxVertices = 4'000'000;
// The format's own limit on a vertex buffer view's stride.
constexpr size_t kMaxStride = 252;
// Offsets and lengths beyond this cannot describe a buffer we could hold; refusing them early
// keeps every sum of two of them far from wrapping.
constexpr uint64_t kMaxByteSize = uint64_t(1) << 40;
// Indices into the document's arrays; whether one names an element is checked where it is used.
constexpr uint64_t kMaxIndex = 0xffffffffu;

// A whole number from 0 to `max` (an index, a count, an offset, an enum). Negative, fractional,
// huge or non-numeric values are refused here, so nothing later converts or wraps them.
size_t wholeNumber(const Json& v, uint64_t max, const char* what) {
    // The JSON parser stores non-negative whole numbers as unsigned; the signed branch serves
    // values stored as signed. A 3.0 is stored as floating point and is refused even though it is
    // whole.
    uint64_t n = 0;
    if (v.is_number_unsigned()) n = v.get<uint64_t>();
    else if (v.is_number_integer() && v.get<int64_t>() >= 0) n = uint64_t(v.get<int64_t>());
    else fail(std::string(what) + " must be a whole number from 0 to " + std::to_string(max));
    // The limit itself is allowed, so a caller that passes an array's size still has to refuse an
    // index equal to it.
    if (n > max) fail(std::string(what) + " must be a whole number from 0 to " + std::to_string(max));
    return size_t(n);
}
// find() on a value that is not an object finds nothing, so a wrong kind of `obj` is reported as a
// missing key too.
size_t requiredNumber(const Json& obj, const char* key, uint64_t max) {
    auto it = obj.find(key);
    if (it == obj.end()) fail(std::string("missing ") + key);
    return wholeNumber(*it, max, key);
}
// The fallback applies only when the key is absent. A key that is present with null or a wrong
// type is refused, not defaulted.
size_t optionalNumber(const Json& obj, const char* key, size_t fallback, uint64_t max) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : wholeNumber(*it, max, key);
}

// The caller must have checked that four bytes exist at `at`. memcpy is used because the position
// need not be aligned for a uint32_t.
uint32_t readU32(std::string_view b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void parseJson(std::string_view text, Json& out) {
    if (std::string error; !parseJsonText(text, out, error)) fail("not valid JSON: " + error);
}

// Each character adds six bits to `acc`, and a byte leaves whenever eight or more are waiting. For
// "TWFu", T (19) and W (22) make 1238 with 12 bits held; shifting right by 4 gives 77, the letter
// M, and 4 bits stay for the next byte. Both the ordinary and the URL alphabet are accepted.
std::string decodeBase64(std::string_view in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::string out;
    out.reserve(in.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        // Padding ends the data. Fewer than eight bits may still be waiting then, and they are
        // dropped because they do not form a byte.
        if (c == '=') break;
        if (c == '\n' || c == '\r' || c == ' ') continue;
        int v = value(c);
        if (v < 0) fail("bad base64 data in a buffer URI");
        // Old bits fall off the top of the unsigned word without harm, since no more than the
        // lowest 12 are ever still needed.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xff));
        }
    }
    return out;
}

std::string readFile(const std::filesystem::path& file) {
    std::string text;
    // The ir:: is needed: an unqualified name would find this one-argument function first and hide
    // the reader it wraps.
    if (!ir::readFile(file, text)) fail("cannot read " + file.string());
    return text;
}

// Lives for the length of one parse. AccessorData points into `buffers`, so those strings must not
// change while one is in use. Functions that may set `texture` take the document as non-const.
struct Document {
    Json json;
    // In the order of the JSON's own "buffers" array, so a buffer view's index picks its bytes
    // directly.
    std::vector<std::string> buffers;
    std::filesystem::path folder;
    std::string texture;  // the image the model's materials name, relative to `folder`
};

// A file a model names (a buffer, an image): beside the model or in a folder under it.
std::filesystem::path besideModel(const std::string& uri, const std::filesystem::path& folder, const std::string& what) {
    namespace fs = std::filesystem;
    fs::path rel(uri);
    // The root name is tested separately because on Windows a path such as "C:file.bin" has a
    // drive but does not count as absolute.
    if (uri.empty() || uri.find("://") != std::string::npos || rel.is_absolute() || rel.has_root_name())
        fail(what + " URI '" + uri + "' must be a file beside the model");
    std::error_code ec;
    // Both paths are made canonical before they are compared, so ".." steps and symbolic links are
    // resolved first; otherwise "a/../../x" would look as if it began inside the folder.
    fs::path base = fs::weakly_canonical(folder, ec);
    fs::path full = fs::weakly_canonical(base / rel, ec);
    // Compares whole path components, not characters: for the folder "/m/car", the file
    // "/m/carts/x" shares the text but differs at the second component and is refused. The file is
    // inside when every component of `base` was matched.
    auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (ec || b != base.end()) fail(what + " URI '" + uri + "' leaves the model's folder");
    return full;
}

// Takes the bytes from the .glb's binary chunk, a data URI or a file. The buffer's declared
// byteLength is not consulted; accessorData checks views against the bytes actually loaded.
std::string loadBuffer(const Json& buffer, const std::filesystem::path& folder,
                       const std::string* glbBin) {
    if (!buffer.contains("uri")) {
        if (!glbBin) fail("a buffer without a URI outside a .glb file");
        return *glbBin;
    }
    std::string uri = buffer.at("uri").get<std::string>();
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // URI begins with "data:".
    if (uri.rfind("data:", 0) == 0) {
        auto comma = uri.find(',');
        if (comma == std::string::npos || uri.substr(0, comma).find(";base64") == std::string::npos)
            fail("only base64 data URIs are read");
        return decodeBase64(std::string_view(uri).substr(comma + 1));
    }
    return readFile(besideModel(uri, folder, "buffer"));
}

// The first four bytes decide the kind, not the file's name; input that does not start with the
// binary magic is parsed as JSON text. The buffers come last because their list is in the JSON,
// while the binary chunk they may need follows it in the container.
Document parseContainer(std::string_view bytes, const std::filesystem::path& folder) {
    Document doc;
    doc.folder = folder;
    std::string bin;
    bool hasBin = false;
    if (bytes.size() >= 12 && readU32(bytes, 0) == kGlbMagic) {
        if (readU32(bytes, 4) != 2) fail("only glTF 2 binary files are read");
        // Takes the smaller of the declared and the real length, so bytes after the declared end
        // are ignored and a header that claims too much cannot lead past the data.
        size_t total = std::min<size_t>(readU32(bytes, 8), bytes.size());
        size_t at = 12;
        std::string_view jsonText;
        while (at + 8 <= total) {
            size_t len = readU32(bytes, at), type = readU32(bytes, at + 4);
            // The loop condition guarantees at + 8 <= total, so this subtraction cannot wrap.
            // Adding `len` to `at` is avoided until it has passed.
            if (len > total - at - 8) fail("a .glb chunk runs past the end of the file");
            std::string_view chunk = bytes.substr(at + 8, len);
            // The first chunk of each kind counts; later ones and unknown types are skipped. The
            // JSON stays a view into `bytes`, while the binary chunk is copied.
            if (type == kChunkJson && jsonText.empty()) jsonText = chunk;
            else if (type == kChunkBin && !hasBin) bin = std::string(chunk), hasBin = true;
            // Chunks start on four-byte boundaries, so the length is rounded up: 10 becomes 12
            // and, with the 8-byte header, `at` moves by 20.
            at += 8 + ((len + 3) & ~size_t(3));
        }
        if (jsonText.empty()) fail("a .glb file without a JSON chunk");
        parseJson(jsonText, doc.json);
    } else {
        parseJson(bytes, doc.json);
    }
    if (!doc.json.is_object()) fail("the top level is not a JSON object");
    // A file without a version is accepted. Where there is one, only its first character counts,
    // so "2.0" and "2.1" both pass.
    if (auto asset = doc.json.find("asset"); asset != doc.json.end() && asset->contains("version")) {
        std::string v = asset->at("version").get<std::string>();
        if (v.empty() || v[0] != '2') fail("glTF version " + v + " is not read");
    }
    for (auto& b : doc.json.value("buffers", Json::array()))
        doc.buffers.push_back(loadBuffer(b, folder, hasBin ? &bin : nullptr));
    return doc;
}

// Unknown codes fail here, and accessorData calls this for every accessor, which is why the switch
// in readAccessor needs no default case.
int componentSize(int type) {
    switch (type) {
        case 5120: case 5121: return 1;
        case 5122: case 5123: return 2;
        case 5125: case 5126: return 4;
        default: fail("unknown accessor component type " + std::to_string(type));
    }
}

// Matrix types are refused too, so an element has at most four components and, at four bytes each,
// at most 16 bytes.
int componentCount(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    if (type == "VEC4") return 4;
    fail("accessor type " + type + " is not read here");
}

// Where an accessor's elements lie, with every bound already checked: element i's components
// start at base + i * stride.
struct AccessorData {
    const char* base = nullptr;  // null: no buffer view, every element reads zero
    // The stride is in bytes from the start of one element to the start of the next. It stays 0
    // when there is no buffer view.
    size_t count = 0, stride = 0, componentSize = 0;
    int componentType = 0, comps = 0;
    bool normalized = false;
};

// Whether `count` elements of `elem` bytes, `stride` apart, starting `offset` bytes into a view
// of `length` bytes, stay inside it; no step of the sum can wrap.
bool elementsFit(size_t offset, size_t count, size_t stride, size_t elem, size_t length) {
    // An empty accessor reads nothing, so only its start must lie inside the view. Without this
    // case, count - 1 would wrap.
    if (count == 0) return offset <= length;
    // The last element needs its own bytes but not the gap after it. Three elements of 12 bytes,
    // 16 apart, from offset 4 end at 2 * 16 + 12 + 4 = 48, which just fits a view of 48.
    size_t last = 0, end = 0;
    if (__builtin_mul_overflow(count - 1, stride, &last) || __builtin_add_overflow(last, elem, &end) ||
        __builtin_add_overflow(end, offset, &end))
        return false;
    return end <= length;
}

// Follows the chain from accessor to buffer view to buffer and checks each link before the next is
// used. The readers can then step through the elements without bounds checks of their own.
AccessorData accessorData(const Document& doc, size_t index) {
    const Json& accessors = doc.json.at("accessors");
    if (index >= accessors.size()) fail("accessor index out of range");
    const Json& a = accessors[index];
    if (a.contains("sparse")) fail("sparse accessors are not read");
    AccessorData d;
    d.componentType = int(requiredNumber(a, "componentType", 5126));
    d.componentSize = size_t(componentSize(d.componentType));
    d.comps = componentCount(a.at("type").get<std::string>());
    // The limit is three times the vertex limit because index lists pass through here as well.
    d.count = requiredNumber(a, "count", kMaxVertices * 3);
    d.normalized = a.value("normalized", false);
    if (!a.contains("bufferView")) {
        // Without a view there are no bytes to back the count up, so a tighter limit bounds the
        // zero-filled memory the readers will allocate.
        if (d.count > kMaxVertices) fail("accessor too large");
        return d;
    }
    const Json& views = doc.json.at("bufferViews");
    // The limit lets through an index equal to the size; the next line refuses it. The buffer
    // index below works the same way.
    const size_t vi = requiredNumber(a, "bufferView", views.size());
    if (vi >= views.size()) fail("buffer view index out of range");
    const Json& v = views[vi];
    const size_t bi = requiredNumber(v, "buffer", doc.buffers.size());
    if (bi >= doc.buffers.size()) fail("buffer index out of range");
    const std::string& buf = doc.buffers[bi];
    const size_t viewOffset = optionalNumber(v, "byteOffset", 0, kMaxByteSize);
    const size_t viewLength = requiredNumber(v, "byteLength", kMaxByteSize);
    // Written as a subtraction, which the first test keeps from wrapping.
    if (viewOffset > buf.size() || viewLength > buf.size() - viewOffset) fail("buffer view outside its buffer");
    const size_t elem = d.componentSize * size_t(d.comps);
    d.stride = optionalNumber(v, "byteStride", 0, kMaxStride);
    // No stride, or one of 0, means tightly packed: a VEC3 of floats then steps by 12 bytes.
    if (d.stride == 0) d.stride = elem;
    if (d.stride < elem) fail("buffer view stride is shorter than one element");
    const size_t offset = optionalNumber(a, "byteOffset", 0, kMaxByteSize);
    if (!elementsFit(offset, d.count, d.stride, elem, viewLength)) fail("accessor reads past its buffer view");
    // The accessor's offset counts from the start of its view, and the view's from the start of
    // the buffer, so both are added.
    d.base = buf.data() + viewOffset + offset;
    return d;
}

// One accessor read into floats (`comps` per element).
std::vector<float> readAccessor(const Document& doc, size_t index, int& comps) {
    const AccessorData d = accessorData(doc, index);
    comps = d.comps;
    // Only now, with the data known to be there, is memory taken for it.
    std::vector<float> out(d.count * size_t(d.comps), 0.0f);
    if (!d.base) return out;  // all zeros, as the format says
    for (size_t i = 0; i < d.count; ++i)
        for (int c = 0; c < d.comps; ++c) {
            // The offsets were checked for bounds but not for alignment, so the wider types below
            // are copied out with memcpy instead of being read through a cast pointer.
            const char* p = d.base + i * d.stride + size_t(c) * d.componentSize;
            const bool normalized = d.normalized;
            float f = 0;
            switch (d.componentType) {
                case 5126: std::memcpy(&f, p, 4); break;
                case 5121: f = float(uint8_t(*p)); if (normalized) f /= 255.0f; break;
                // Signed bytes reach -128, and -128 / 127 is about -1.008, so the result is held
                // at -1. The 16-bit case does the same for -32768.
                case 5120: f = float(int8_t(*p)); if (normalized) f = std::max(f / 127.0f, -1.0f); break;
                case 5123: { uint16_t u; std::memcpy(&u, p, 2); f = float(u); if (normalized) f /= 65535.0f; break; }
                case 5122: { int16_t s; std::memcpy(&s, p, 2); f = float(s); if (normalized) f = std::max(f / 32767.0f, -1.0f); break; }
                case 5125: { uint32_t u; std::memcpy(&u, p, 4); f = float(u); break; }
            }
            out[i * size_t(d.comps) + size_t(c)] = f;
        }
    return out;
}

// Indices read exactly (floats would lose 32-bit indices above 2^24).
std::vector<uint32_t> readIndices(const Document& doc, size_t index) {
    const AccessorData d = accessorData(doc, index);
    // Signed and floating types are turned away here, which leaves 32-bit unsigned as the only
    // type that reaches the default case below.
    if (d.componentType != 5121 && d.componentType != 5123 && d.componentType != 5125)
        fail("indices must be unsigned integers");
    if (d.comps != 1) fail("indices must be SCALAR");
    std::vector<uint32_t> out(d.count, 0);
    if (!d.base) return out;
    for (size_t i = 0; i < d.count; ++i) {
        const char* p = d.base + i * d.stride;
        switch (d.componentType) {
            case 5121: out[i] = uint8_t(*p); break;
            case 5123: { uint16_t u; std::memcpy(&u, p, 2); out[i] = u; break; }
            default: std::memcpy(&out[i], p, 4); break;
        }
    }
    return out;
}

// A "matrix" takes precedence over separate translation, rotation and scale. Whichever of those
// three is absent keeps its identity value.
glm::mat4 nodeMatrix(const Json& node) {
    if (auto m = node.find("matrix"); m != node.end()) {
        if (!m->is_array() || m->size() != 16) fail("a node matrix needs 16 numbers");
        float v[16];
        for (size_t i = 0; i < 16; ++i) v[i] = (*m)[i].get<float>();
        return glm::make_mat4(v);  // column-major, like glTF
    }
    glm::vec3 t(0), s(1);
    glm::quat r(1, 0, 0, 0);
    if (auto j = node.find("translation"); j != node.end()) t = {(*j).at(0).get<float>(), (*j).at(1).get<float>(), (*j).at(2).get<float>()};
    if (auto j = node.find("scale"); j != node.end()) s = {(*j).at(0).get<float>(), (*j).at(1).get<float>(), (*j).at(2).get<float>()};
    // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first, so element
    // 3 leads.
    if (auto j = node.find("rotation"); j != node.end())
        r = glm::quat((*j).at(3).get<float>(), (*j).at(0).get<float>(), (*j).at(1).get<float>(), (*j).at(2).get<float>());
    // The rightmost factor acts first: scale, then rotation, then translation. With scale 2 and a
    // translation of 5 along x, the point x = 1 goes to 2 and then 7.
    return glm::translate(glm::mat4(1), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1), s);
}

// What a primitive's material gives its vertices. Every field read is checked, and a damaged one
// is refused naming where it is ("materials[2].emissiveFactor: ...").
struct Material {
    // White and no glow, so a primitive without a material leaves its vertex colours unchanged.
    glm::vec4 base{1};
    glm::vec3 emissive{0};
};

// `count` numbers from 0 to 1 at `j`, or a located failure.
template <int N>
glm::vec<N, float> unitNumbers(const Json& j, const std::string& where) {
    static const char* words[] = {"", "one", "two", "three", "four"};
    glm::vec<N, float> v(0);
    // The size is settled before any element is read, and `ok` stops the loop at the first bad
    // one. N can be at most 4, the last entry in `words`.
    bool ok = j.is_array() && j.size() == size_t(N);
    for (size_t i = 0; ok && i < size_t(N); ++i) {
        ok = j[i].is_number() && j[i].get<double>() >= 0 && j[i].get<double>() <= 1;
        if (ok) v[int(i)] = j[i].get<float>();
    }
    if (!ok) fail(where + ": needs " + words[N] + " numbers from 0 to 1");
    return v;
}

// Does for materials what wholeNumber does elsewhere, but checks the index against its list
// straight away and names the place in the message.
size_t indexIn(const Json& j, const Json& list, const std::string& where) {
    if (!j.is_number_unsigned() || j.get<size_t>() >= list.size())
        fail(where + ": no such entry (" + jsonPreview(j, 40) + " of " + std::to_string(list.size()) + ")");
    return j.get<size_t>();
}

// The base colour texture: an image file beside the model. A model is drawn with one texture,
// so every material that names one must name the same file.
void readBaseTexture(Document& doc, const Json& info, const std::string& where) {
    if (!info.is_object() || !info.contains("index")) fail(where + ": needs an index");
    // A Json default lets a value of the wrong type reach this comparison and fail with its
    // location, instead of throwing a conversion error.
    if (info.value("texCoord", Json(0)) != Json(0)) fail(where + ".texCoord: only TEXCOORD_0 is read");
    // value() returns a copy, and binding it to a reference keeps that copy alive to the end of
    // the function, so the entries used below stay valid.
    const Json& textures = doc.json.value("textures", Json::array());
    size_t t = indexIn(info.at("index"), textures, where + ".index");
    const std::string at = "textures[" + std::to_string(t) + "]";
    if (!textures[t].contains("source")) fail(at + ": needs a source image");
    const Json& images = doc.json.value("images", Json::array());
    size_t i = indexIn(textures[t].at("source"), images, at + ".source");
    const std::string img = "images[" + std::to_string(i) + "]";
    auto uri = images[i].find("uri");
    if (uri == images[i].end() || !uri->is_string()) fail(img + ": needs the URI of a PNG file beside the model");
    std::string name = uri->get<std::string>();
    // Called for its check alone. The name is kept as the model wrote it, relative to the folder,
    // and the full path is dropped.
    besideModel(name, doc.folder, img);
    // Names are compared as text, so "a.png" and "./a.png" count as two textures.
    if (!doc.texture.empty() && doc.texture != name)
        fail(img + ": the model already draws with '" + doc.texture + "'; one texture per model");
    doc.texture = name;
}

Material readMaterial(Document& doc, const Json& prim, const std::string& where) {
    Material m;
    if (!prim.contains("material")) return m;
    const Json& mats = doc.json.value("materials", Json::array());
    size_t mi = indexIn(prim.at("material"), mats, where + ".material");
    const Json& mat = mats[mi];
    const std::string at = "materials[" + std::to_string(mi) + "]";
    if (!mat.is_object()) fail(at + ": not an object");
    // The glow sits outside pbrMetallicRoughness, so it is read before the return for materials
    // that lack that block.
    if (auto e = mat.find("emissiveFactor"); e != mat.end()) m.emissive = unitNumbers<3>(*e, at + ".emissiveFactor");
    auto pbr = mat.find("pbrMetallicRoughness");
    if (pbr == mat.end()) return m;
    if (!pbr->is_object()) fail(at + ".pbrMetallicRoughness: not an object");
    const std::string p = at + ".pbrMetallicRoughness";
    if (auto f = pbr->find("baseColorFactor"); f != pbr->end()) m.base = unitNumbers<4>(*f, p + ".baseColorFactor");
    if (auto t = pbr->find("baseColorTexture"); t != pbr->end()) readBaseTexture(doc, *t, p + ".baseColorTexture");
    return m;
}

void appendPrimitive(Document& doc, const Json& prim, const std::string& where, const glm::mat4& xf, MeshData& out) {
    // A missing mode means 4, separate triangles. Any other mode up to 6 is skipped without an
    // error, and a larger one is refused.
    if (optionalNumber(prim, "mode", 4, 6) != 4) return;  // points and lines are not drawn
    const Json& attr = prim.at("attributes");
    if (!attr.contains("POSITION")) fail("a primitive without POSITION");
    int comps = 0;
    std::vector<float> pos = readAccessor(doc, requiredNumber(attr, "POSITION", kMaxIndex), comps);
    if (comps != 3) fail("POSITION must be VEC3");
    size_t n = pos.size() / 3;
    if (out.vertices.size() + n > kMaxVertices) fail("model too large");
    // Returns an empty vector for an absent attribute, which the code below tests with empty().
    // One that is present must have exactly one element per position.
    auto optional = [&](const char* name, int want) {
        std::vector<float> v;
        if (!attr.contains(name)) return v;
        int c = 0;
        v = readAccessor(doc, requiredNumber(attr, name, kMaxIndex), c);
        // The min lets COLOR_0, wanted as four components, arrive as three; for NORMAL and
        // TEXCOORD_0 it changes nothing.
        if (c < std::min(want, 3) || v.size() / size_t(c) != n) fail(std::string(name) + " does not match POSITION");
        if (c != want) {  // COLOR_0 as VEC3 gets alpha 1
            std::vector<float> w;
            for (size_t i = 0; i < n; ++i) {
                // Fills up or cuts to the wanted width: a colour (0.2, 0.4, 0.6) becomes (0.2,
                // 0.4, 0.6, 1), and surplus components are dropped.
                for (int k = 0; k < want; ++k) w.push_back(k < c ? v[i * size_t(c) + size_t(k)] : 1.0f);
            }
            v = w;
        }
        return v;
    };
    std::vector<float> nor = optional("NORMAL", 3), uv = optional("TEXCOORD_0", 2);
    std::vector<float> col = optional("COLOR_0", 4);
    Material material = readMaterial(doc, prim, where);
    // The inverse transpose keeps normals perpendicular to their surfaces when a node scales its
    // axes unequally.
    glm::mat3 nxf = glm::transpose(glm::inverse(glm::mat3(xf)));
    // A primitive's indices count from its own first vertex. This offset, taken before any vertex
    // is added, moves them into the shared list.
    uint32_t first = uint32_t(out.vertices.size());
    for (size_t i = 0; i < n; ++i) {
        Vertex v;
        if (nor.empty()) v.normal = glm::vec3(0);  // summed from the faces below
        glm::vec3 p = glm::vec3(xf * glm::vec4(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2], 1));
        // Negating x turns glTF's right-handed coordinates into left-handed ones. Normals need the
        // same flip, and the winding below has to follow it.
        v.position = {-p.x, p.y, p.z};
        if (!nor.empty()) {
            glm::vec3 q = glm::normalize(nxf * glm::vec3(nor[i * 3], nor[i * 3 + 1], nor[i * 3 + 2]));
            v.normal = {-q.x, q.y, q.z};
        }
        if (!uv.empty()) v.uv = {uv[i * 2], uv[i * 2 + 1]};
        v.colour = material.base;
        v.emissive = material.emissive;
        if (!col.empty()) v.colour *= glm::vec4(col[i * 4], col[i * 4 + 1], col[i * 4 + 2], col[i * 4 + 3]);
        out.vertices.push_back(v);
    }
    std::vector<uint32_t> idx;
    // Without an index list, the vertices form triangles in the order they come, three at a time.
    if (prim.contains("indices")) idx = readIndices(doc, requiredNumber(prim, "indices", kMaxIndex));
    else for (uint32_t i = 0; i < n; ++i) idx.push_back(i);
    if (idx.size() % 3) fail("triangle indices not a multiple of 3");
    if (out.indices.size() + idx.size() > kMaxVertices * 3) fail("model too large");
    // A negative determinant means the node's accumulated transform itself mirrors, for instance a
    // scale of -1 on one axis.
    bool mirrored = glm::determinant(glm::mat3(xf)) < 0;
    for (size_t t = 0; t < idx.size(); t += 3) {
        uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
        // Checked against this primitive's own count before `first` is added, so an index cannot
        // reach another primitive's vertices. The normal loop below relies on this check as well.
        if (a >= n || b >= n || c >= n) fail("an index points past the vertices");
        // Negating x mirrors the model, which reverses the winding; a mirrored node undoes it.
        if (mirrored) out.indices.insert(out.indices.end(), {first + a, first + b, first + c});
        else out.indices.insert(out.indices.end(), {first + a, first + c, first + b});
    }
    if (nor.empty()) {
        for (size_t t = 0; t < idx.size(); t += 3) {
            Vertex* v[3] = {&out.vertices[first + idx[t]], &out.vertices[first + idx[t + 1]], &out.vertices[first + idx[t + 2]]};
            // The edges are crossed in swapped order to suit the negated x. A triangle (0,0,0),
            // (1,0,0), (0,1,0) facing +z has its second corner at (-1,0,0) here, and the result is
            // still (0,0,1). The vector is left unnormalised, so larger faces weigh more in the
            // sum.
            glm::vec3 fn = glm::cross(v[2]->position - v[0]->position, v[1]->position - v[0]->position);
            if (mirrored) fn = -fn;
            for (auto* x : v) x->normal += fn;
        }
        // Starts at `first` to leave earlier primitives alone. A vertex used by no face, or whose
        // faces cancel out, has a sum near zero that cannot be normalised, so it points up.
        for (uint32_t i = first; i < out.vertices.size(); ++i) {
            glm::vec3 s = out.vertices[i].normal;
            out.vertices[i].normal = glm::length(s) > 1e-12f ? glm::normalize(s) : glm::vec3(0, 1, 0);
        }
    }
}

// Copies the mesh's triangles into `out` with the transform already applied, so a mesh named by
// two nodes is stored twice.
void appendMesh(Document& doc, size_t meshIndex, const glm::mat4& xf, MeshData& out) {
    const Json& meshes = doc.json.at("meshes");
    if (meshIndex >= meshes.size()) fail("mesh index out of range");
    const Json& prims = meshes[meshIndex].at("primitives");
    for (size_t p = 0; p < prims.size(); ++p)
        appendPrimitive(doc, prims[p], "meshes[" + std::to_string(meshIndex) + "].primitives[" + std::to_string(p) + "]",
                        xf, out);
}

// Walks the node tree of the default scene. Each node may appear once: the format makes the
// hierarchy a set of disjoint trees, and a node named twice (as a child of two parents, or as its
// own descendant) would otherwise be visited once per path, which grows exponentially.
struct NodeWalk {
    Document& doc;
    MeshData& out;
    std::vector<bool> visited;
    NodeWalk(Document& d, MeshData& m) : doc(d), out(m), visited(d.json.value("nodes", Json::array()).size()) {}

    void visit(const Json& index, const glm::mat4& parent, int depth) {
        const Json& nodes = doc.json.at("nodes");
        // The range check has to come before visited[i] is touched, since that vector has just one
        // entry per node.
        const size_t i = wholeNumber(index, kMaxIndex, "node index");
        if (i >= nodes.size()) fail("node index out of range");
        if (visited[i]) fail("node " + std::to_string(i) + " is reached twice (two parents or a cycle)");
        // The mark is not cleared on the way back up, so a root listed twice in the scene is
        // refused as well.
        visited[i] = true;
        // The marks already stop cycles; this limits the recursion for a long chain of different
        // nodes. Roots are at depth 0, so 65 levels are allowed.
        if (depth > 64) fail("node tree too deep");
        const Json& node = nodes[i];
        glm::mat4 xf = parent * nodeMatrix(node);
        if (node.contains("mesh")) appendMesh(doc, requiredNumber(node, "mesh", kMaxIndex), xf, out);
        for (auto& c : node.value("children", Json::array())) visit(c, xf, depth + 1);
    }
};

}  // namespace

// Turns exceptions into a false return with the reason in `error`. `out` is emptied at the start
// and again on failure, so the caller does not see a half-read model.
bool parseGltf(std::string_view bytes, const std::filesystem::path& folder, MeshData& out,
               std::string& error) {
    out = MeshData{};
    try {
        Document doc = parseContainer(bytes, folder);
        const Json& scenes = doc.json.value("scenes", Json::array());
        if (!scenes.empty()) {
            // Without a "scene" entry the first scene is used. Nodes that the chosen scene does
            // not reach are not read.
            const size_t si = optionalNumber(doc.json, "scene", 0, kMaxIndex);
            if (si >= scenes.size()) fail("scene index out of range");
            NodeWalk walk(doc, out);
            for (auto& n : scenes[si].value("nodes", Json::array())) walk.visit(n, glm::mat4(1), 0);
        } else {
            // With no scenes there is no tree to walk, so each mesh is added once, untransformed,
            // and node transforms are ignored.
            size_t count = doc.json.value("meshes", Json::array()).size();
            for (size_t m = 0; m < count; ++m) appendMesh(doc, m, glm::mat4(1), out);
        }
        // Also catches a model whose primitives were all skipped by appendPrimitive for their
        // mode.
        if (out.indices.empty()) fail("no triangles in the model");
        // Must wait until the meshes have been read, because doc.texture is set while their
        // materials are.
        out.texture = doc.texture;
        out.computeBounds();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        out = MeshData{};
        return false;
    }
}

// The file's own folder is passed on, so buffer and image names resolve beside it, and parse
// errors get the file's name in front. If the file cannot be read, `out` keeps what it held
// before.
bool loadGltf(const std::filesystem::path& file, MeshData& out, std::string& error) {
    try {
        std::string bytes = readFile(file);
        if (!parseGltf(bytes, file.parent_path(), out, error)) {
            error = file.filename().string() + ": " + error;
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace ir
