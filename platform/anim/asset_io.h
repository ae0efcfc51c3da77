// Internal helpers for reading animation assets: located errors, file loading relative to the
// content root, and a thread-safe cache of parsed assets by path.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/object/reflect.h"

namespace ir::anim_io {

// Throws LoadError "<label>: <where>: <what>" (where may be empty).
[[noreturn]] void fail(const std::string& label, const std::string& where, const std::string& what);

// Reads and parses a JSON file below the content root (absolute paths as they are).
Json readJsonFile(const std::string& path);

std::filesystem::path resolveContentPath(const std::string& path);

float readNumber(const Json& j, const std::string& label, const std::string& where);
glm::vec3 readVec3(const Json& j, const std::string& label, const std::string& where);

template <class T>
class AssetCache {
public:
    std::shared_ptr<const T> get(const std::string& path,
                                 const std::function<std::shared_ptr<const T>()>& make) {
        {
            std::lock_guard lock(m_mutex);
            auto it = m_items.find(path);
            if (it != m_items.end()) return it->second;
        }
        auto made = make();  // may throw; nothing is cached then
        std::lock_guard lock(m_mutex);
        return m_items.emplace(path, std::move(made)).first->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const T>> m_items;
};

}  // namespace ir::anim_io
