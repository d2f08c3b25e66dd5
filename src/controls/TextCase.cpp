#include "TextCase.h"

#include "Utf8.h"

namespace {

// One character of a name: a code point, or a byte that is no part of valid UTF-8 (kept apart
// from the code points above U+10FFFF).
struct Char {
    char32_t value;
    std::size_t length;
};

constexpr char32_t StrayByte = 0x110000;

Char Next(std::string_view s, std::size_t i) {
    const platform::Utf8Char c = platform::DecodeUtf8(s, i);
    return c.Valid ? Char{c.Value, c.Length} : Char{StrayByte + c.Value, 1};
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

unsigned char LowerAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// Where the character holding byte i of s starts, all bytes before i being shared by both
// names: at the lead byte of its sequence, or at i itself.
std::size_t CharacterStart(std::string_view s, std::size_t i) {
    for (std::size_t k = i; k > 0 && i - k < 3; --k) {
        const auto c = static_cast<unsigned char>(s[k - 1]);
        if (c >= 0xC0) return k - 1;
        if (c < 0x80) break;
    }
    return i;
}

} // namespace

int CompareText(std::string_view a, std::string_view b) {
    // Most of two names is the same bytes, and most differences are ASCII letters.
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        if ((x | y) >= 0x80) break;
        const unsigned char lx = LowerAscii(x), ly = LowerAscii(y);
        if (lx != ly) return lx < ly ? -1 : 1;
    }
    // One name ends: unless it ends inside a character, the longer one sorts after it.
    if (i == n && (a.size() == b.size() || n == 0 || static_cast<unsigned char>(a[n - 1]) < 0x80))
        return (a.size() > n) - (b.size() > n);
    // Where non-ASCII bytes differ, compare character by character.
    std::size_t j = i = CharacterStart(a, i);
    while (i < a.size() && j < b.size()) {
        const Char ca = Next(a, i), cb = Next(b, j);
        const char32_t x = ca.value < StrayByte ? Fold(ca.value) : ca.value;
        const char32_t y = cb.value < StrayByte ? Fold(cb.value) : cb.value;
        if (x != y) return x < y ? -1 : 1;
        i += ca.length;
        j += cb.length;
    }
    return (i < a.size()) - (j < b.size());
}

namespace {

void AppendHex(std::string& out, const char* prefix, char32_t value, int digits) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += Hex[(value >> shift) & 0xF];
}

// Characters that would break the line or turn the text around: C0 and C1 controls, DEL, the
// line and paragraph separators and the bidirectional embeddings, overrides and isolates.
bool IsHidingCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string ShownName(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Char c = Next(s, i);
        if (c.value >= StrayByte)
            AppendHex(out, "\\x", c.value - StrayByte, 2);
        else if (!IsHidingCharacter(c.value))
            out.append(s.substr(i, c.length));
        else if (c.value == '\n')
            out += "\\n";
        else if (c.value == '\t')
            out += "\\t";
        else if (c.value == '\r')
            out += "\\r";
        else if (c.value == 0x1B)
            out += "\\e";
        else if (c.value < 0x80)
            AppendHex(out, "\\x", c.value, 2);
        else
            AppendHex(out, "\\u", c.value, 4);
        i += c.length;
    }
    return out;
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
