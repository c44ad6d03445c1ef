#include "hostile_tag_bytes.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

std::string SynchSafe(uint32_t value) {
    return {static_cast<char>(value >> 21 & 0x7F), static_cast<char>(value >> 14 & 0x7F),
            static_cast<char>(value >> 7 & 0x7F), static_cast<char>(value & 0x7F)};
}

std::string FrameHeader(const char* id, size_t bodySize, const char* flags) {
    return std::string(id, 4) + SynchSafe(static_cast<uint32_t>(bodySize)) + std::string(flags, 2);
}
std::string Frame(const char* id, const std::string& body) { return FrameHeader(id, body.size()) + body; }

std::string Uslt(const std::string& text, char encoding) {
    return Frame("USLT", std::string(1, encoding) + "eng" + std::string(1, '\0') + text);
}

// Four MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence after the tag.
std::string Mp3(const std::string& frames, const std::string& after) {
    std::string audio;
    for (int frame = 0; frame < 4; ++frame) audio += std::string("\xFF\xFB\x90\x00", 4) + std::string(413, '\0');
    return "ID3" + std::string("\x04\x00\x00", 3) + SynchSafe(static_cast<uint32_t>(frames.size())) + frames + audio +
           after;
}

// Frames of `id` nested `depth` deep, each holding the next after `fields`, the last a
// title: made outside in, each header sized by what it holds.
std::string Nested(const char* id, const std::string& fields, int depth) {
    const std::string innermost = Frame("TIT2", "\x03inner");
    std::vector<size_t> bodies(depth);
    size_t held = innermost.size();
    for (int level = depth - 1; level >= 0; --level) {
        bodies[level] = fields.size() + held;
        held = 10 + bodies[level];
    }
    std::string nested;
    nested.reserve(held);
    for (int level = 0; level < depth; ++level) nested += FrameHeader(id, bodies[level]) + fields;
    return nested + innermost;
}

// A SYLT frame in milliseconds whose entries have no terminator: texts and times with
// no zero byte.
std::string SyltWithoutTerminators(size_t size) {
    std::string body = std::string("\x00" "eng\x02\x01", 6) + std::string(1, '\0');
    while (body.size() < size) body += "ABCD";
    return Frame("SYLT", body);
}

// A compressed frame whose zlib stream inflates to 512 MiB of zeros.
std::string ZlibBomb() {
    constexpr uInt kChunk = 1u << 20;
    constexpr int kChunks = 512;
    const std::vector<Bytef> zeros(kChunk, 0);
    std::vector<Bytef> out(kChunk);
    std::string deflated;
    z_stream stream = {};
    deflateInit(&stream, 9);
    for (int chunk = 0; chunk < kChunks; ++chunk) {
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = kChunk;
        const int flush = chunk + 1 == kChunks ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = kChunk;
            deflate(&stream, flush);
            deflated.append(reinterpret_cast<const char*>(out.data()), kChunk - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    const std::string body = SynchSafe(kChunk * kChunks) + deflated;
    // Compressed, with its data length indicator.
    return FrameHeader("PRIV", body.size(), "\x00\x09") + body;
}

// An APEv2 tag (footer only) with one text item of these values.
std::string ApeLyrics(const std::string& values) {
    auto word = [](uint32_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    };
    const std::string item = word(static_cast<uint32_t>(values.size())) + word(0) + "Lyrics" + std::string(1, '\0') + values;
    return item + "APETAGEX" + word(2000) + word(static_cast<uint32_t>(item.size() + 32)) + word(1) + word(0) +
           std::string(8, '\0');
}

std::string Wav(const std::string& frames) {
    auto word = [](uint32_t value) {
        return std::string{static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    };
    const std::string tag = "ID3" + std::string("\x04\x00\x00", 3) + SynchSafe(static_cast<uint32_t>(frames.size())) + frames;
    // PCM, one channel, 8000 Hz, 16 bits.
    const std::string format = std::string("\x01\x00\x01\x00", 4) + word(8000) + word(16000) + std::string("\x02\x00\x10\x00", 4);
    std::string chunks = "WAVE" + ("fmt " + word(16) + format) + ("data" + word(1600) + std::string(1600, '\0')) +
                         ("id3 " + word(static_cast<uint32_t>(tag.size())) + tag);
    if (tag.size() % 2) chunks += '\0';
    return "RIFF" + word(static_cast<uint32_t>(chunks.size())) + chunks;
}

std::string NestedChapters() { return Nested("CHAP", std::string("c\0", 2) + std::string(16, '\xFF'), 9300); }

std::string NestedTablesOfContents() { return Nested("CTOC", std::string("t\0\x03\x00", 4), 18600); }
