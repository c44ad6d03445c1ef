// Splits arbitrary bytes into lines and parses each one as a timed line, checking that
// every line and every text stays inside the input and that a tag's time is in range.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lyrics/timed_line.h"
#include "tests/support/fuzz_require.h"

namespace {

constexpr int32_t kLargestTagMs = 6039990;  // [99:99.99]

void CheckTimedLine(const char* line, size_t length) {
    int32_t time;
    const char* text;
    size_t textLength;
    if (!ParseTimedLine(line, length, &time, &text, &textLength)) return;
    Require(line[0] == '[' && time >= 0 && time <= kLargestTagMs);
    Require(text[-1] == ']' && text + textLength == line + length);
    Require(textLength == length - 7 || textLength == length - 10);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t offset = 0;
    const char* line;
    size_t length;
    while (NextTextLine(bytes, size, &offset, &line, &length)) {
        Require(line >= bytes && line + length <= bytes + size && offset <= size);
        Require(memchr(line, '\n', length) == nullptr);
        CheckTimedLine(line, length);
    }
    // Lines with their dropped line ends cover the whole input.
    Require(offset == size);
    return 0;
}
