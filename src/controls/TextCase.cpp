#include "TextCase.h"

namespace {

// One character of a name: a code point, or a byte that is no part of valid UTF-8 (kept apart
// from the code points above U+10FFFF).
struct Char {
    char32_t value;
    std::size_t length;
};

constexpr char32_t StrayByte = 0x110000;

Char Next(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const bool leadValid = lead >= 0xC2 && lead <= 0xF4;
    if (!leadValid || i + length > s.size()) return {StrayByte + lead, 1};
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) return {StrayByte + lead, 1};
        value = (value << 6) | (byte(k) & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {StrayByte + lead, 1};
    return {value, length};
}

char32_t Fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE && c != 0xD7) return c + 32; // Latin-1 capitals
    if (c >= 0x100 && c <= 0x17F) {            // Latin Extended-A: capital, small in pairs
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        if (c == 0x178) return 0xFF;
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        return (c % 2 == (oddCapitals ? 1u : 0u)) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32; // Greek capitals
    if (c >= 0x410 && c <= 0x42F) return c + 32;               // Cyrillic capitals
    if (c >= 0x400 && c <= 0x40F) return c + 80;               // Cyrillic Ѐ..Џ
    return c;
}

void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c) + 32 : c;
}

} // namespace

int CompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t x, y;
        // Most names are ASCII: compare those bytes without decoding.
        if (static_cast<unsigned char>(a[i]) < 0x80 && static_cast<unsigned char>(b[j]) < 0x80) {
            x = Lower(a[i++]);
            y = Lower(b[j++]);
        } else {
            const Char ca = Next(a, i), cb = Next(b, j);
            x = ca.value < StrayByte ? Fold(ca.value) : ca.value;
            y = cb.value < StrayByte ? Fold(cb.value) : cb.value;
            i += ca.length;
            j += cb.length;
        }
        if (x != y) return x < y ? -1 : 1;
    }
    return (i < a.size()) - (j < b.size());
}

bool SameText(std::string_view a, std::string_view b) {
    return CompareText(a, b) == 0;
}

bool TextLess(std::string_view a, std::string_view b) {
    const int order = CompareText(a, b);
    return order != 0 ? order < 0 : a < b;
}

std::string LowerCase(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Char c = Next(s, i);
        if (c.value < StrayByte)
            Append(out, Fold(c.value));
        else
            out += s[i];
        i += c.length;
    }
    return out;
}
