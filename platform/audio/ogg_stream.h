// Ogg Vorbis read in pieces. Long clips (the music loops) keep their encoded bytes and are
// decoded a chunk at a time while they play, so loading one costs only its headers; short
// clips are read whole through the same reader. The bytes are untrusted: a stream that stops
// decoding part way simply ends there.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct stb_vorbis;

namespace ir {

class OggStream {
public:
    // The reader, or nullptr with the reason in `why` when the headers do not decode.
    static std::unique_ptr<OggStream> open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& why);
    ~OggStream();
    OggStream(const OggStream&) = delete;
    OggStream& operator=(const OggStream&) = delete;

    int channels() const { return m_channels; }  // 1 or 2 (wider streams are mixed down to two)
    int sampleRate() const { return m_rate; }
    // Frames in the stream as its last page states them; 0 when that cannot be found.
    int64_t lengthFrames() const { return m_length; }

    // Fills `out` with up to `maxFrames` interleaved frames and returns how many it wrote; with
    // `loop` it wraps to the start instead of ending. 0 means the stream has ended.
    int read(int16_t* out, int maxFrames, bool loop);
    // Moves to `frame` (wrapped into the stream's length). False when the stream cannot seek.
    bool seek(int64_t frame);

private:
    OggStream() = default;
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    std::vector<char> m_arena;  // all the decoder's memory: bounded, and freed with the reader
    stb_vorbis* m_vorbis = nullptr;
    int m_channels = 1;
    int m_rate = 0;
    int64_t m_length = 0;
};

}  // namespace ir
