/*
 * Finds the bounds of a run of neighbouring equal times and tells whether a companion's text is
 * blank.
 */
#include "line_groups.h"

size_t GroupFirstLine(const int32_t* times, size_t line) {
    while (line > 0 && times[line - 1] == times[line]) --line;
    return line;
}

size_t GroupEnd(const int32_t* times, size_t lineCount, size_t first) {
    size_t end = first + 1;
    while (end < lineCount && times[end] == times[first]) ++end;
    return end;
}

namespace {

bool IsBlankUnit(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\u3000'; }

}  // namespace

bool IsEmptyCompanion(const char16_t* text, size_t length) {
    size_t begin = 0, end = length;
    while (begin < end && IsBlankUnit(text[begin])) ++begin;
    while (end > begin && IsBlankUnit(text[end - 1])) --end;
    // Blanks alone let `begin` meet `end`, as does a length of 0.
    return end == begin || (end - begin == 2 && text[begin] == u'/' && text[begin + 1] == u'/');
}
