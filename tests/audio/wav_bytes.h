// Builds WAV files in memory for the audio tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace ir::test {

// Builds a whole WAV file as a byte vector. wavSine first encodes the samples into their own
// buffer, because the header has to state their size, then writes the header fields and appends
// the samples. put32 and put16 add a number low byte first, whatever the machine's own byte order,
// as WAV requires: 0x01020304 becomes 04 03 02 01.
inline void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A sine of `hz` for `frames` frames, every channel alike, in the given encoding
// (format 1 PCM with 8/16/24/32 bits, format 3 float with 32 bits).
inline std::vector<uint8_t> wavSine(int rate, int channels, int bits, int format, int frames, float hz) {
    std::vector<uint8_t> data;
    for (int f = 0; f < frames; ++f) {
        double s = 0.5 * std::sin(2 * std::numbers::pi * hz * f / rate);
        for (int c = 0; c < channels; ++c) {
            if (format == 3) {
                float v = float(s);
                uint32_t u;
                std::memcpy(&u, &v, 4);
                put32(data, u);
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned around 128: a peak of 0.5 gives 128 + 63 = 191,
                // and -0.5 gives 65.
                data.push_back(uint8_t(128 + int(s * 127)));
            } else if (bits == 16) {
                put16(data, uint16_t(int16_t(s * 32767)));
            } else if (bits == 24) {
                int32_t v = int32_t(s * 8388607);
                for (int i = 0; i < 3; ++i) data.push_back(uint8_t(v >> (8 * i)));
            } else {
                put32(data, uint32_t(int32_t(s * 2147483647.0)));
            }
        }
    }
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out the file's first 8 bytes: 400 bytes of samples give 436 in a file
    // of 444.
    put32(b, uint32_t(4 + 8 + 16 + 8 + data.size()));
    for (char ch : std::string("WAVEfmt ")) b.push_back(uint8_t(ch));
    put32(b, 16);
    put16(b, uint16_t(format));
    put16(b, uint16_t(channels));
    put32(b, uint32_t(rate));
    put32(b, uint32_t(rate * channels * bits / 8));
    put16(b, uint16_t(channels * bits / 8));
    put16(b, uint16_t(bits));
    for (char ch : std::string("data")) b.push_back(uint8_t(ch));
    put32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

}  // namespace ir::test
