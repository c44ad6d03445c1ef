// Builds the search command line from arbitrary script path, title and artist bytes
// (the input split at its first two zero bytes) and splits it again as
// CommandLineToArgvW does: there are always five arguments, and each value comes back
// whole, without its double quotes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "search/search_command.h"
#include "tests/support/command_line_split.h"
#include "tests/support/fuzz_require.h"

namespace {

// The value without double quotes and without a lead byte that would end it.
std::string ExpectedArgument(const std::string& value) {
    std::string text;
    for (char c : value)
        if (c != '"') text += c;
    size_t at = 0;
    while (at < text.size()) {
        size_t length = IsCp932LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
        if (at + length > text.size()) return text.substr(0, at);
        at += length;
    }
    return text;
}

// The next zero-terminated part of the input; the last part runs to its end.
std::string NextPart(const char* bytes, size_t size, size_t* offset) {
    const char* start = bytes + *offset;
    const void* zero = memchr(start, '\0', size - *offset);
    size_t length = zero ? static_cast<const char*>(zero) - start : size - *offset;
    *offset += zero ? length + 1 : length;
    return std::string(start, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    size_t offset = 0;
    const std::string script = NextPart(bytes, size, &offset);
    const std::string title = NextPart(bytes, size, &offset);
    const std::string artist = NextPart(bytes, size, &offset);
    char line[kSearchCommandLineSize];
    if (!BuildSearchCommandLine(script.c_str(), title.c_str(), artist.c_str(), IsCp932LeadByte, line)) {
        Require(line[0] == '\0');
        return 0;
    }
    Require(strlen(line) < kSearchCommandLineSize);
    const std::vector<std::string> arguments = SplitCommandLine(line, IsCp932LeadByte);
    Require(arguments.size() == 5);
    Require(arguments[0] == "wscript.exe" && arguments[2] == "multi");
    Require(arguments[1] == ExpectedArgument(script));
    Require(arguments[3] == ExpectedArgument(title));
    Require(arguments[4] == ExpectedArgument(artist));
    return 0;
}
