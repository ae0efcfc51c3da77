// Animation assets as the content folder holds them: the first byte picks a controller or a
// clip, the rest is the file's text. A bad file is refused with a LoadError and nothing else.
#include "platform/anim/anim.h"
#include "platform/scene/scene.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (ir::fuzz::quietLog(), ir::setContentRoot(IR_SOURCE_DIR "/content"), true);
    (void)once;
    if (size == 0) return 0;
    const std::string_view text = ir::fuzz::asText(data + 1, size - 1);
    try {
        if (data[0] & 1) {
            ir::AnimatorController::fromText(text, "fuzz.controller.json");
        } else {
            ir::Json j = ir::Json::parse(text, nullptr, false);
            if (j.is_discarded()) return 0;
            auto clip = ir::AnimClip::fromJson(j, "fuzz.clip.json");
            // Sampling is what the animator does with a clip every frame.
            for (auto& track : clip->tracks)
                for (float t : {-1.0f, 0.0f, clip->length * 0.5f, clip->length, clip->length + 1})
                    track.sample(t);
        }
    } catch (const ir::LoadError&) {
    }
    return 0;
}
