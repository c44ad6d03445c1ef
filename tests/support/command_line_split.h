// Splits a command line the way CommandLineToArgvW documents it, after the ANSI line
// has become UTF-16 as CreateProcessA makes it: a code page 932 lead byte and the byte
// after it, whatever that is, form one character. Test code only: it is the parser
// the plugin's command lines must survive.
#pragma once

#include <string>
#include <vector>

#include "../../lyrics/lyrics_path.h"

namespace command_line_split {

// The characters of an ANSI line, each as its bytes.
inline std::vector<std::string> Characters(const std::string& line, LeadBytePredicate isLeadByte) {
    std::vector<std::string> characters;
    for (size_t at = 0; at < line.size();) {
        size_t length = isLeadByte(static_cast<unsigned char>(line[at])) && at + 1 < line.size() ? 2 : 1;
        characters.push_back(line.substr(at, length));
        at += length;
    }
    return characters;
}

inline bool IsBlank(const std::string& c) { return c == " " || c == "\t"; }

}  // namespace command_line_split

// The program name ends at the next quote when it begins with one, else at a blank,
// and knows no backslash rules. Then, outside quotes, blanks separate arguments; 2n
// backslashes before a quote give n and the quote opens or closes a quoted part, 2n+1
// give n and a literal quote; backslashes before anything else stay; inside quotes a
// doubled quote is a literal quote.
inline std::vector<std::string> SplitCommandLine(const std::string& line, LeadBytePredicate isLeadByte) {
    using namespace command_line_split;
    const std::vector<std::string> c = Characters(line, isLeadByte);
    std::vector<std::string> arguments;
    size_t at = 0;
    std::string program;
    if (at < c.size() && c[at] == "\"") {
        for (++at; at < c.size() && c[at] != "\""; ++at) program += c[at];
        if (at < c.size()) ++at;
    }
    for (; at < c.size() && !IsBlank(c[at]); ++at) program += c[at];
    arguments.push_back(program);

    while (true) {
        while (at < c.size() && IsBlank(c[at])) ++at;
        if (at == c.size()) break;
        std::string argument;
        bool quoted = false;
        size_t backslashes = 0;
        for (; at < c.size(); ++at) {
            if (c[at] == "\\") {
                ++backslashes;
                continue;
            }
            if (c[at] == "\"") {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else if (quoted && at + 1 < c.size() && c[at + 1] == "\"") {
                    argument += '"';
                    ++at;
                } else {
                    quoted = !quoted;
                }
                backslashes = 0;
                continue;
            }
            argument.append(backslashes, '\\');
            backslashes = 0;
            if (!quoted && IsBlank(c[at])) break;
            argument += c[at];
        }
        argument.append(backslashes, '\\');
        arguments.push_back(argument);
    }
    return arguments;
}
