// Comparing and lower-casing names without regard to letter case. Names are byte strings:
// valid UTF-8 sequences fold by their letter (Latin, Greek, Cyrillic), any other byte stands
// for itself.
#pragma once

#include <string>
#include <string_view>

// Negative, zero or positive as a sorts before, with or after b, letter case ignored.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);
// Order for sorted lists: letter case ignored, names equal but for case in byte order.
bool TextLess(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view s);

// A name as it is drawn: valid UTF-8 as it stands; each byte that is no part of valid UTF-8 as
// \xHH, and control and line-breaking characters as escapes (\n, \t, \r, \e, \xHH, \uHHHH), so
// that two names that differ show differently, each on one line.
std::string ShownName(std::string_view s);
