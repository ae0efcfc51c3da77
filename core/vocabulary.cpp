// Saved-progress helpers over the platform store.
#include "core/vocabulary.h"

#include "platform/store/store.h"

namespace core {

// Builds the save keys kept per level and forwards progress reads and writes to the platform's
// preference store. A key is a fixed prefix plus the level index, so changing either prefix would
// lose sight of stars already saved.
std::string starKey(int levelIndex) { return std::string(keys::LevelStarReward) + std::to_string(levelIndex); }
std::string bestStarsKey(int levelIndex) { return std::string(keys::LevelBestStars) + std::to_string(levelIndex); }

namespace progress {
int readInt(std::string_view key) { return ir::prefs().getInt(key); }
float readFloat(std::string_view key) { return ir::prefs().getFloat(key); }
void writeInt(std::string_view key, int value) { ir::prefs().setInt(key, value); }
void writeFloat(std::string_view key, float value) { ir::prefs().setFloat(key, value); }
// The setters above do not call this themselves; a caller that wants the write-through has to ask
// for it after setting.
void writeThrough() { ir::prefs().writeThrough(); }
bool replaceInt(std::string_view key, int expected, int value) { return ir::prefs().replaceInt(key, expected, value); }
}  // namespace progress

}  // namespace core
