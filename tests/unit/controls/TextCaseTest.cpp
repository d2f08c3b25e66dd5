/*
 * Checks the functions that show, compare and lower-case names whose bytes need not be valid
 * UTF-8. CompareText orders without regard to case, SameText must agree with it on equality, and
 * TextLess also separates names that differ only in case. Broken bytes are kept or escaped, not
 * dropped, so that different names stay different.
 */
#include "TextCase.h"

#include <gtest/gtest.h>

namespace {

// What a name looks like in the lists: visibly what its bytes are, always on one line.
TEST(TextCase, ShowsNamesWithTheirBrokenBytesAndControlCharactersEscaped) {
    struct Row {
        std::string name, shown;
    };
    const Row rows[] = {
        {"song.wav", "song.wav"},
        {"Песня №1 – ünï.wav", "Песня №1 – ünï.wav"},
        {"a\xff.wav", "a\\xFF.wav"},
        {"a\xfe.wav", "a\\xFE.wav"},
        {"\xc3"
         "(.wav",
         "\\xC3(.wav"},                      // a lead byte without its continuation
        {"\xe2\x82.wav", "\\xE2\\x82.wav"},  // a sequence cut short
        {"\xc0\xaf", "\\xC0\\xAF"},          // an overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"two\nlines.wav", "two\\nlines.wav"},
        {"tab\there\r", "tab\\there\\r"},
        {"\x1b[31mred.wav", "\\e[31mred.wav"},
        {"bell\x07\x7f", "bell\\x07\\x7F"},
        {"next\xc2\x85line", "next\\u0085line"},
        {"sep\xe2\x80\xa8"
         "arator",
         "sep\\u2028arator"},
        {"evil\xe2\x80\xae"
         "vaw.exe",
         "evil\\u202Evaw.exe"},
        {"\xf0\x9f\x8e\xb5.wav", "\xf0\x9f\x8e\xb5.wav"},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ShownName(r.name), r.shown) << r.name;
}

TEST(TextCase, ComparesWithoutRegardToLetterCase) {
    struct Row {
        const char *a, *b;
        int order;
    };
    // Digits compare as characters, so Track2 follows track10. "_x" before "a" shows that lower
    // case is compared: _ (0x5F) lies before a (0x61) but after A (0x41).
    const Row rows[] = {
        {"abc", "ABC", 0},
        {"Track2.wav", "track10.wav", 1},
        {"a", "B", -1},
        {"ab", "AB c", -1},
        {"Élan", "élan", 0},
        {"Ärger", "ärger", 0},
        {"Музыка", "мУЗЫКА", 0},
        {"Ёж", "ёж", 0},
        {"ΑΒΓ", "αβγ", 0},
        {"Łódź", "łÓdŹ", 0},
        {"zebra", "Яблоко", -1},
        {"_x", "a", -1},
        {"\xff", "\xfe", 1},
        {"\xc3", "\xc3\xa9", 1},
        {"", "", 0},
    };
    for (const Row& r : rows) {
        const int order = CompareText(r.a, r.b);
        // Only the sign of the result has a meaning, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((order > 0) - (order < 0), r.order) << r.a << " / " << r.b;
        EXPECT_EQ(SameText(r.a, r.b), r.order == 0) << r.a << " / " << r.b;
    }
}

// Sorting needs a consistent order, also where valid and broken UTF-8 meet ASCII.
TEST(TextCase, OrdersNamesConsistently) {
    // Some pieces are broken alone but form a letter when joined: \xc3 and then \xa9 is é.
    const char* pieces[] = {"a", "A", "b", "\xc3", "\xa9", "\xc3\xa9", "\xc3\x89", "\x80", "z"};
    std::vector<std::string> names;
    unsigned seed = 1;
    for (int n = 0; n < 60; ++n) {
        std::string name;
        for (int k = static_cast<int>(seed % 4); k >= 0; --k) {
            // The fixed seed gives the same names in each run. Unsigned arithmetic wraps by
            // definition, and the upper bits are taken because the low ones of such a generator
            // repeat quickly.
            seed = seed * 1103515245u + 12345u;
            name += pieces[(seed >> 16) % std::size(pieces)];
        }
        names.push_back(name);
    }
    const auto sign = [](const std::string& x, const std::string& y) {
        const int order = CompareText(x, y);
        return (order > 0) - (order < 0);
    };
    for (const auto& a : names)
        for (const auto& b : names) {
            // Also demands 0 for a name against itself. The check below is transitivity: a <= b
            // and b <= c must give a <= c, without which std::sort has undefined behaviour.
            ASSERT_EQ(sign(a, b), -sign(b, a));
            for (const auto& c : names)
                ASSERT_TRUE(sign(a, b) > 0 || sign(b, c) > 0 || sign(a, c) <= 0) << a << b << c;
        }
}

TEST(TextCase, SortsNamesEqualButForCaseInByteOrder) {
    // Equal but for case, so the bytes decide: A (0x41) before a (0x61).
    EXPECT_TRUE(TextLess("A.wav", "a.wav"));
    EXPECT_FALSE(TextLess("a.wav", "A.wav"));
    EXPECT_TRUE(TextLess("a.wav", "B.wav"));
}

TEST(TextCase, LowerCasesLettersAndKeepsOtherBytes) {
    EXPECT_EQ(LowerCase("MUSIC Ünd ÄÖ МУЗЫКА \xff\xc3"), "music ünd äö музыка \xff\xc3");
}

} // namespace
