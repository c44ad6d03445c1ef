// Hostile tags, made byte by byte here: each track is opened on a thread with the 1 MB
// stack of a player's main thread, and what the window shows is compared.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "host_folder.h"
#include "../support/named_cases.h"

namespace {

using test_support::operator<<;

using WideLines = std::vector<std::wstring>;

constexpr uint32_t kStream = 9;

std::string SynchSafe(uint32_t value) {
    return {static_cast<char>(value >> 21 & 0x7F), static_cast<char>(value >> 14 & 0x7F),
            static_cast<char>(value >> 7 & 0x7F), static_cast<char>(value & 0x7F)};
}

// An ID3v2.4 frame header and its body.
std::string FrameHeader(const char* id, size_t bodySize, const char* flags = "\0\0") {
    return std::string(id, 4) + SynchSafe(static_cast<uint32_t>(bodySize)) + std::string(flags, 2);
}
std::string Frame(const char* id, const std::string& body) { return FrameHeader(id, body.size()) + body; }

std::string Uslt(const std::string& text, char encoding = '\x03') {
    return Frame("USLT", std::string(1, encoding) + "eng" + std::string(1, '\0') + text);
}

// Four MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) of silence after the tag.
std::string Mp3(const std::string& frames, const std::string& after = "") {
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

struct HostileTag {
    const char* name;
    std::string track;
    WideLines lines;
    bool wide = false;
};

DWORD WINAPI OpenTrack(void* parameter) {
    auto* call = static_cast<std::pair<PluginSession*, const char*>*>(parameter);
    return static_cast<DWORD>(HostTrackOpen(call->first->plugin, kStream, call->second));
}

class HostileTags : public ::testing::TestWithParam<HostileTag> {};

TEST_P(HostileTags, OpenOnAPlayersStackAndShowWhatTheyHold) {
    RUN_IN_FRESH_HOST_FOLDER();
    const HostileTag& c = GetParam();
    WriteMusicFile("Song.mp3", c.track);
    const std::string track = TrackPath("Song.mp3");
    PluginSession session;
    SettingsText settings;
    if (c.wide) settings.wideTimeTags = "1";
    ASSERT_TRUE(StartPluginWithSettings(settings, &session));
    std::pair<PluginSession*, const char*> call(&session, track.c_str());
    HANDLE thread = CreateThread(nullptr, 1 << 20, OpenTrack, &call, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    ASSERT_NE(nullptr, thread);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 60000));
    DWORD opened = 1;
    GetExitCodeThread(thread, &opened);
    CloseHandle(thread);
    EXPECT_EQ(0u, opened);
    EXPECT_EQ(c.lines, ListLinesW(session.window));
    StopPlugin(&session);
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, HostileTags,
    ::testing::Values(
        HostileTag{"NestedChaptersIn256KiB",
                   Mp3(Nested("CHAP", std::string("c\0", 2) + std::string(16, '\xFF'), 9300) + Uslt("after chapters")),
                   {L"after chapters"}},
        HostileTag{"NestedTablesOfContentsIn256KiB",
                   Mp3(Nested("CTOC", std::string("t\0\x03\x00", 4), 18600) + Uslt("after the tables")),
                   {L"after the tables"}},
        // Its entries end where the terminator is missing: no line; the USLT shows.
        HostileTag{"SyltWithoutTerminators", Mp3(SyltWithoutTerminators(40000) + Uslt("after the sylt")),
                   {L"after the sylt"}},
        HostileTag{"ZlibBombThenAPlainUslt", Mp3(ZlibBomb() + Uslt("after the bomb")), {L"after the bomb"}},
        HostileTag{"TxxxLyricsAnyCaseTimedAfterAPlainUslt",
                   Mp3(Uslt("plain words") + Frame("TXXX", std::string("\x03Lyrics\0", 8) + "[00:01.00]one\n[00:02.00]two")),
                   {L"one", L"two"}},
        HostileTag{"TxxxUnsyncedLyrics",
                   Mp3(Frame("TXXX", std::string("\x03unsyncedlyrics\0", 16) + "first\nsecond")), {L"first", L"second"}},
        HostileTag{"ApeItemWithTwoValuesTheFirst", Mp3("", ApeLyrics(std::string("first value\0second value", 24))),
                   {L"first value"}},
        HostileTag{"Latin1German", Mp3(Uslt("Sch\xE4" "del l\xE4" "chelnd", '\0')), {L"Sch\u00E4del l\u00E4chelnd"}},
        HostileTag{"LoneCarriageReturnsInTheWideReading", Mp3(Uslt("Foo\rbar\rend")), {L"Foo", L"bar", L"end"},
                   true}),
    test_support::CaseName());

}  // namespace
