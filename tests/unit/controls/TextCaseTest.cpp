#include "TextCase.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCase, ComparesWithoutRegardToLetterCase) {
    struct Row {
        const char *a, *b;
        int order;
    };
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
        EXPECT_EQ((order > 0) - (order < 0), r.order) << r.a << " / " << r.b;
        EXPECT_EQ(SameText(r.a, r.b), r.order == 0) << r.a << " / " << r.b;
    }
}

TEST(TextCase, SortsNamesEqualButForCaseInByteOrder) {
    EXPECT_TRUE(TextLess("A.wav", "a.wav"));
    EXPECT_FALSE(TextLess("a.wav", "A.wav"));
    EXPECT_TRUE(TextLess("a.wav", "B.wav"));
}

TEST(TextCase, LowerCasesLettersAndKeepsOtherBytes) {
    EXPECT_EQ(LowerCase("MUSIC Ünd ÄÖ МУЗЫКА \xff\xc3"), "music ünd äö музыка \xff\xc3");
}

} // namespace
