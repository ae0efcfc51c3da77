// The null backend: keeps the voices it was asked to play and plays nothing. The AudioSystem
// tracks play state itself, so a headless run behaves as one with a sound card.
#include <unordered_map>

#include "platform/audio/backends.h"

namespace ir::audio_backends {

namespace {

class NullBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    uint32_t startVoice(const std::shared_ptr<const AudioClipData>&, float, const VoiceParams& p) override {
        uint32_t id = ++m_next;
        m_voices[id] = p;
        return id;
    }
    void updateVoice(uint32_t voice, const VoiceParams& p) override {
        if (auto it = m_voices.find(voice); it != m_voices.end()) it->second = p;
    }
    void pauseVoice(uint32_t, bool) override {}
    void stopVoice(uint32_t voice) override { m_voices.erase(voice); }
    void setListener(const glm::vec3&, const glm::vec3&, const glm::vec3&) override {}
    int activeVoiceCount() const override { return int(m_voices.size()); }

private:
    uint32_t m_next = 0;
    std::unordered_map<uint32_t, VoiceParams> m_voices;
};

}  // namespace

std::unique_ptr<AudioBackend> makeNull() { return std::make_unique<NullBackend>(); }

}  // namespace ir::audio_backends
