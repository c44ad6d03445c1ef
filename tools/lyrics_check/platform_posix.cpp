// lyrics-check on Linux: iconv in place of the Windows conversion, a simple stand-in
// for the Windows UTF-16 test, UTF-8 output always.
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <taglib/tfilestream.h>

#include "lyrics/lyrics_text.h"
#include "lyrics/track_tags.h"
#include "platform.h"

namespace {

const char* IconvName(ByteEncoding encoding) {
    switch (encoding) {
    case ByteEncoding::Utf8: return "UTF-8";
    case ByteEncoding::Gbk: return "GBK";
    case ByteEncoding::Ansi:
    case ByteEncoding::ShiftJis:
    case ByteEncoding::Western: break;
    }
    return "CP932";
}

// Converts to UTF-16LE with iconv, putting U+FFFD for each byte it cannot convert, as
// Windows puts a replacement character.
size_t ToUtf16(ByteEncoding encoding, const char* bytes, size_t size, char16_t* units) {
    iconv_t converter = iconv_open("UTF-16LE", IconvName(encoding));
    if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    char* out = reinterpret_cast<char*>(units);
    size_t outLeft = size * sizeof(char16_t);
    while (inLeft > 0 && outLeft >= sizeof(char16_t)) {
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) break;
        const char16_t replacement = 0xFFFD;
        memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(converter);
    return static_cast<size_t>(out - reinterpret_cast<char*>(units)) / sizeof(char16_t);
}

bool IsValid(ByteEncoding encoding, const char* bytes, size_t size) {
    iconv_t converter = iconv_open("UTF-16LE", IconvName(encoding));
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::vector<char16_t> units(size + 1);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = size;
    char* out = reinterpret_cast<char*>(units.data());
    size_t outLeft = units.size() * sizeof(char16_t);
    const bool valid = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1);
    iconv_close(converter);
    return valid;
}

// Read as the plugin reads on a Japanese system.
constexpr WideConverter kIconvConverter = {ToUtf16, IsValid, 932};

const char* LocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return "";
}

}  // namespace

// Windows takes text with the UTF-16 mark FF FE for UTF-16, and UTF-16 text of ASCII
// characters without it; its statistics on other text are not at hand here. They can
// differ only for an even number of bytes without the mark: Windows takes no text of
// an odd length for UTF-16.
bool SaysUtf16(const std::vector<char>& bytes, bool* isStandIn) {
    const size_t size = bytes.size();
    *isStandIn = false;
    if (size >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return true;
    if (size < 2 || size % 2 != 0) return false;
    *isStandIn = true;
    for (size_t i = 0; i < size; i += 2)
        if (bytes[i] == '\0' || bytes[i + 1] != '\0' || static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

const WideConverter& Converter() { return kIconvConverter; }

std::vector<std::string> CommandLineArguments(int argc, char** argv) { return {argv, argv + argc}; }

ReportLanguage DefaultLanguage() { return LanguageOfLocale(LocaleName()); }

// Linux terminals, pipes and files take UTF-8.
OutputForm ChooseOutputForm(bool) { return OutputForm::Utf8; }

LostInOutput LostIn(OutputForm) { return nullptr; }

void WriteOutput(const std::string& utf8, OutputForm) {
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    fflush(stdout);
}

namespace {

// Paths written the Windows way (the lyrics folder ".\\") name the same files here.
std::string PosixName(const std::string& path) {
    std::string name = path;
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

}  // namespace

FileOutcome ReadLyricsCandidate(const std::string& path, std::vector<char>* bytes) {
    const std::string name = PosixName(path);
    struct stat status;
    if (stat(name.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileOutcome::Missing : FileOutcome::CannotOpen;
    if (S_ISDIR(status.st_mode)) return FileOutcome::Folder;
    if (static_cast<unsigned long long>(status.st_size) > kMaxLyricsFileBytes) return FileOutcome::TooLarge;
    FILE* file = fopen(name.c_str(), "rb");
    if (file == nullptr) return FileOutcome::CannotOpen;
    bytes->clear();
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + count);
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (bytes->size() > kMaxLyricsFileBytes) return FileOutcome::TooLarge;
    return failed ? FileOutcome::CannotOpen : FileOutcome::Read;
}

namespace {

FileOutcome ReadCandidateInto(const char* candidate, void* bytes) {
    return ReadLyricsCandidate(candidate, static_cast<std::vector<char>*>(bytes));
}

}  // namespace

void LookUpTrack(const std::string& trackPath, const std::string& lyricsPath, bool lyricsPathIsAbsolute,
                 std::vector<char>* bytes, TrackLookup* lookup) {
    LookUpLyricsFile(trackPath.c_str(), lyricsPath.c_str(), lyricsPathIsAbsolute, IsCp932LeadByte,
                     ReadCandidateInto, bytes, lookup);
}

bool ReadTrackTags(const std::string& trackPath, std::vector<TagLyricsSource>* sources) {
    sources->clear();
    TagLib::FileStream stream(trackPath.c_str(), true);
    if (!stream.isOpen()) return false;
    ReadTagLyricsFrom(&stream, sources);
    return true;
}

std::string CandidateName(const CandidateText& candidate) { return candidate; }

std::string FullTrackPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char folder[4096];
    return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : path;
}

// The shell has expanded them already.
std::vector<std::string> ExpandWildcards(const std::string& argument) { return {argument}; }

bool IsFolder(const std::string& path) {
    struct stat status;
    return stat(PosixName(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string ToolFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    std::string folder(path, length > 0 && static_cast<size_t>(length) < sizeof path ? length : 0);
    return folder.substr(0, folder.find_last_of('/') + 1);
}

// A terminal outlives the programs it runs.
void WaitForKeyInOwnConsole(const std::string&) {}
