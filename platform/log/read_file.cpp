#include "platform/log/read_file.h"

#include <cstdio>
#include <memory>

namespace ir {

bool readFile(const std::filesystem::path& file, std::string& out) {
    out.clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!f) return false;
    // The size is a hint only: a file that grows or shrinks meanwhile is still read to its end.
    if (std::fseek(f.get(), 0, SEEK_END) == 0) {
        long size = std::ftell(f.get());
        std::rewind(f.get());
        if (size > 0) {
            out.resize(size_t(size));
            out.resize(std::fread(out.data(), 1, out.size(), f.get()));
        }
    }
    char chunk[1 << 14];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) out.append(chunk, n);
    if (std::ferror(f.get())) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace ir
