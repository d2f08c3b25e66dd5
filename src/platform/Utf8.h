// UTF-8, read byte by byte: the one decoder of the tree. Names are byte strings; what in them is
// not valid UTF-8 is told apart here, the same way for every layer and both systems.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// One sequence of a byte string: a code point and the bytes it takes. A byte that is no part of
// a valid sequence (a stray or cut one, an overlong form, a surrogate, a code point past
// U+10FFFF) comes alone, not Valid, as its own Value.
struct Utf8Char {
    char32_t Value;
    std::size_t Length;
    bool Valid;
};

// Thread: any (pure). The sequence that starts at byte at of s (at < s.size()).
inline Utf8Char DecodeUtf8(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char lead = byte(0);
    const Utf8Char stray{lead, 1, false};
    if (lead < 0x80) return {lead, 1, true};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at + length > s.size()) return stray;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return stray;
        value = (value << 6) | (byte(k) & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return stray;
    return {value, length, true};
}

// Thread: any (pure). The bytes with each one that is no part of valid UTF-8 replaced by U+FFFD:
// for texts handed to what takes UTF-8 only (a sound server's stream names), never for a name
// that is to be opened.
inline std::string ReplacingInvalidUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Char c = DecodeUtf8(bytes, i);
        if (c.Valid)
            text.append(bytes.substr(i, c.Length));
        else
            text.append("\xEF\xBF\xBD");
        i += c.Length;
    }
    return text;
}

} // namespace platform
