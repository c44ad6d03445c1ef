/*
 * Checks the quick look that tells whether a file may hold a tag, judged by signatures at its
 * start and at fixed distances from its end. Each row builds a whole file as a string, filled up
 * with a neutral byte, and the one test body passes it to MayHoldTagFile. Rows that should fail
 * are mostly near misses of rows that should pass, off by one byte or one place.
 */
#include "lyrics/tag_presence.h"
#include "tests/support/tag_presence_file.h"
#include "tests/support/named_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using test_support::operator<<;
using test_support::CaseName;
using test_support::MayHoldTagFile;
using namespace std::string_literals;

// The filler 0x55 occurs in none of the signatures in the rows, so padding cannot complete one by
// chance. A start longer than size would be cut, so size must cover it.
std::string Padded(std::string start, size_t size) {
    start.resize(size, '\x55');
    return start;
}

// `end` as the last bytes of a file of `size` bytes.
std::string Ending(const std::string& end, size_t size) { return std::string(size - end.size(), '\x55') + end; }

// The s suffix keeps the zero bytes inside; as a plain C string it would end after ten of its
// sixteen bytes.
const std::string kAsfGuid = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s;

// True promises only that a tag is possible: a file of fLaC and filler counts as well.
struct PresenceCase {
    const char* name;
    std::string file;
    bool mayHold;
};

class TagPresence : public testing::TestWithParam<PresenceCase> {};

TEST_P(TagPresence, LooksWhereATagCanStand) {
    EXPECT_EQ(GetParam().mayHold, MayHoldTagFile(GetParam().file));
}

// The end rows depend on exact distances. In 4096 bytes an APE footer of 32 must start at 4064,
// and one at 4063 is not found; TAG must start at 3968, 128 bytes before the end, and not at 3969.
// RIFF and FORM alone are not enough, as the kind at offset 8 decides.
INSTANTIATE_TEST_SUITE_P(
    Files, TagPresence,
    testing::Values(
        PresenceCase{"Empty", "", false},
        PresenceCase{"RandomBytes", Padded("\x12\x9A\xFF\xFB\x90"s, 100000), false},
        PresenceCase{"MpegFrameWithoutTags", Padded("\xFF\xFB\x90\x64", 4096), false},
        PresenceCase{"Id3v2", Padded("ID3\x03", 4096), true},
        PresenceCase{"Id3v2InAFileOfThreeBytes", "ID3", true},
        PresenceCase{"PartOfId3", "ID", false},
        PresenceCase{"Id3v2NotAtTheStart", Padded("\0ID3\x03"s, 4096), false},
        PresenceCase{"Flac", Padded("fLaC", 4096), true},
        PresenceCase{"Ogg", Padded("OggS", 4096), true},
        PresenceCase{"Mp4", Padded("\0\0\0\x20" "ftypM4A "s, 4096), true},
        PresenceCase{"FtypNotAtFour", Padded("ftypM4A ", 4096), false},
        PresenceCase{"Asf", Padded(kAsfGuid, 4096), true},
        PresenceCase{"AsfGuidLastByteOff", Padded(kAsfGuid.substr(0, 15) + "\x6D", 4096), false},
        PresenceCase{"AsfGuidCutShort", kAsfGuid.substr(0, 15), false},
        PresenceCase{"Wav", Padded("RIFF\x24\0\0\0WAVEfmt "s, 4096), true},
        PresenceCase{"RiffOfAnotherKind", Padded("RIFF\x24\0\0\0AVI LIST"s, 4096), false},
        PresenceCase{"Aiff", Padded("FORM\0\0\x10\0AIFFCOMM"s, 4096), true},
        PresenceCase{"AiffCompressed", Padded("FORM\0\0\x10\0AIFCFVER"s, 4096), true},
        PresenceCase{"FormOfAnotherKind", Padded("FORM\0\0\x10\0" "8SVX"s, 4096), false},
        PresenceCase{"ApeFooterAtTheEnd", Ending(Padded("APETAGEX", 32), 4096), true},
        PresenceCase{"ApeFooterOneByteEarly", Ending(Padded("APETAGEX", 33), 4096), false},
        PresenceCase{"ApeFooterIsTheWholeFile", Padded("APETAGEX", 32), true},
        PresenceCase{"Id3v1AtTheEnd", Ending(Padded("TAG", 128), 4096), true},
        PresenceCase{"Id3v1OneByteLate", Ending(Padded("TAG", 127), 4096), false},
        PresenceCase{"Id3v1IsTheWholeFile", Padded("TAG", 128), true},
        PresenceCase{"TagInAFileTooShortForId3v1", Padded("TAG", 100), false}),
    CaseName());

}  // namespace
