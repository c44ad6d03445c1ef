/*
 * Joins fixed words and three values into one command line. AppendValue cleans each value on its
 * own before adding it, and the length is checked once at the end, so the caller's buffer gets
 * either the whole line or an empty text.
 */
#include "search_command.h"

#include <cstring>
#include <string>

namespace {

enum class ClosingQuote { Follows, None };

// Appends a value without its double quotes and without a lead byte that would end it;
// with a closing quote after it, its trailing backslashes are doubled.
void AppendValue(const char* value, LeadBytePredicate isLeadByte, ClosingQuote closing,
                 std::string* line) {
    std::string text;
    // Quotes go first: a lead byte followed only by a quote then stands last and is caught by the
    // scan below.
    for (const char* at = value; *at; ++at)
        if (*at != '"') text += *at;
    size_t trailingBackslashes = 0;
    size_t at = 0;
    while (at < text.size()) {
        if (isLeadByte(static_cast<unsigned char>(text[at]))) {
            if (at + 1 == text.size()) {
                // The count is kept, since backslashes before the dropped lead byte now end the
                // value.
                text.resize(at);
                break;
            }
            at += 2;
            trailingBackslashes = 0;
            continue;
        }
        trailingBackslashes = text[at] == '\\' ? trailingBackslashes + 1 : 0;
        ++at;
    }
    *line += text;
    if (closing == ClosingQuote::Follows) line->append(trailingBackslashes, '\\');
}

}  // namespace

bool BuildSearchCommandLine(const char* scriptPath, const char* title, const char* artist,
                            LeadBytePredicate isLeadByte, char commandLine[kSearchCommandLineSize]) {
    std::string line = "wscript.exe \"";
    AppendValue(scriptPath, isLeadByte, ClosingQuote::Follows, &line);
    line += "\" multi \"";
    AppendValue(title, isLeadByte, ClosingQuote::Follows, &line);
    line += "\" \"";
    AppendValue(artist, isLeadByte, ClosingQuote::None, &line);
    if (line.size() >= kSearchCommandLineSize) {
        commandLine[0] = '\0';
        return false;
    }
    memcpy(commandLine, line.c_str(), line.size() + 1);
    return true;
}
