// Registration of the audio classes (AudioSource, AudioListener) and the audio subsystem.
#pragma once
#include "platform/audio/audio.h"

namespace ir {

// Makes AudioSource and AudioListener nameable in scene files.
void registerAudioClasses();
// Adds the AudioSystem to the world if it has none; returns it. Auto picks OpenAL when a device
// opens and the null backend otherwise; IRONSHIFT_AUDIO=null or ALSOFT_DRIVERS=null (OpenAL's
// silent driver, as the tests run) picks the null backend directly.
AudioSystem& installAudio(World& world, AudioBackendKind kind = AudioBackendKind::Auto);

}  // namespace ir
