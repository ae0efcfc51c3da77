// Internal to platform/audio: the backends behind AudioBackend.
#pragma once
#include <memory>
#include <string>

#include "platform/audio/audio.h"

namespace ir::audio_backends {

std::unique_ptr<AudioBackend> makeNull();
// nullptr (with the reason in `why`) when no device opens or OpenAL is not built in.
std::unique_ptr<AudioBackend> makeOpenALDevice(std::string& why);
std::unique_ptr<AudioBackend> makeOpenALLoopback(int sampleRate, std::string& why);
// False unless `backend` is a loopback backend.
bool renderLoopback(AudioBackend& backend, float* out, int frames);
bool isLoopback(const AudioBackend& backend);

}  // namespace ir::audio_backends
