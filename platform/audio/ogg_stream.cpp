// The Ogg Vorbis reader over stb_vorbis. It decodes inside an arena of our own, so stb_vorbis
// allocates nothing itself: a damaged stream it gives up on cannot leak, and the arena bounds
// what a file can make it use.
#include "platform/audio/ogg_stream.h"

#include <algorithm>
#include <climits>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace ir {

std::unique_ptr<OggStream> OggStream::open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::string& why) {
    if (!bytes || bytes->size() > size_t(INT32_MAX)) {
        why = "file too large";
        return nullptr;
    }
    std::unique_ptr<OggStream> s(new OggStream);
    s->m_bytes = std::move(bytes);
    for (size_t size : {size_t(256) << 10, size_t(1) << 20, size_t(4) << 20}) {
        s->m_arena.assign(size, 0);
        stb_vorbis_alloc alloc{s->m_arena.data(), int(size)};
        int error = 0;
        s->m_vorbis = stb_vorbis_open_memory(s->m_bytes->data(), int(s->m_bytes->size()), &error, &alloc);
        if (!s->m_vorbis) {
            if (error == VORBIS_outofmem) continue;
            why = "not a decodable Ogg Vorbis stream (error " + std::to_string(error) + ")";
            return nullptr;
        }
        stb_vorbis_info info = stb_vorbis_get_info(s->m_vorbis);
        if (info.channels < 1 || info.sample_rate < 1000 || info.sample_rate > 384000) {
            why = "unsupported stream layout";
            return nullptr;
        }
        s->m_channels = std::min(info.channels, 2);
        s->m_rate = int(info.sample_rate);
        s->m_length = int64_t(stb_vorbis_stream_length_in_samples(s->m_vorbis));
        stb_vorbis_seek_start(s->m_vorbis);
        return s;
    }
    why = "stream needs more decoder memory than allowed";
    return nullptr;
}

OggStream::~OggStream() {
    if (m_vorbis) stb_vorbis_close(m_vorbis);
}

int OggStream::read(int16_t* out, int maxFrames, bool loop) {
    int done = 0;
    bool wrapped = false;
    while (done < maxFrames) {
        int got = stb_vorbis_get_samples_short_interleaved(m_vorbis, m_channels, out + size_t(done) * size_t(m_channels),
                                                           (maxFrames - done) * m_channels);
        if (got > 0) {
            done += got;
            wrapped = false;
            continue;
        }
        // At the end: a loop starts over, unless starting over gave nothing either (a stream
        // with no decodable audio would otherwise spin here).
        if (!loop || wrapped || !stb_vorbis_seek_start(m_vorbis)) break;
        wrapped = true;
    }
    return done;
}

bool OggStream::seek(int64_t frame) {
    if (m_length > 0) frame %= m_length;
    if (frame <= 0) return stb_vorbis_seek_start(m_vorbis) != 0;
    return frame <= int64_t(UINT_MAX) && stb_vorbis_seek(m_vorbis, unsigned(frame)) != 0;
}

}  // namespace ir
