/*
 * Checks the string helpers against tables of inputs and expected results: splitting by
 * separators, characters and line breaks, one-based positions with 0 for not found, counting,
 * filtering by character sets, collapsing separators, small edits, bounded copies into char
 * buffers, and cuts at whole UTF-8 characters by count or by bytes. Each check calls one helper
 * directly and compares what it returns or writes. Edge cases such as empty text, an empty
 * separator, limit 0 and malformed byte sequences sit beside ordinary ones. No helper here keeps
 * state between calls, so the checks do not depend on their order.
 */
#include "foundation/strings.h"

#include <gtest/gtest.h>

#include "support/utf8.h"

// The cases show the rule for a two-character separator: the text splits at each second character,
// and a first character just before it is dropped. So "\n" alone splits against "\r\n", and "a,b"
// stays whole against ",;".
TEST(SplitString, SeparatorQuirks) {
    struct Case {
        std::string text, sep;
        // With drop set, an empty last part goes, but "\r\n" still yields one empty part: the
        // result never becomes empty.
        bool drop;
        AString parts;
    };
    // Empty text gives one empty part, and an empty separator leaves the text whole.
    const Case cases[] = {
        {"a\r\nb\r\n", "\r\n", false, {"a", "b", ""}},
        {"a\r\nb\r\n", "\r\n", true, {"a", "b"}},
        {"a\n\nb\n", "\n\n", false, {"a", "", "b", ""}},  // two equal characters act as one
        {"a,b", ",;x", false, {"a,b"}},                     // cut to ",;": split at ';' only
        {"a;b", ",;x", false, {"a", "b"}},
        {"", "\r\n", false, {""}},
        {"abc", "", false, {"abc"}},
        {"abc", ",", false, {"abc"}},
        {"\r\n", "\r\n", true, {""}},
        {"\n", "\r\n", false, {"", ""}},
        {",a", ",", false, {"", "a"}},
    };
    for (const Case& c : cases) {
        // Streams the input text, so a failing case names the row it came from.
        EXPECT_EQ(SplitString(c.text, c.sep, c.drop), c.parts) << ::testing::PrintToString(c.text);
    }
}

TEST(SplitString, MixedCRLFAndLFKeepsEveryCharacter) {
    // Lines ending in a lone LF must not lose their last character to the CR LF separator.
    EXPECT_EQ(SplitString("ab\r\ncd\nef\r\ngh\n\nij", "\r\n", false),
              (AString{"ab", "cd", "ef", "gh", "", "ij"}));
    // Drop removes only the empty part after the final LF; the lone LF before it still splits.
    EXPECT_EQ(SplitString("x\r\ny\n", "\r\n", true), (AString{"x", "y"}));
    // Two lone LFs are two separators, so three empty parts.
    EXPECT_EQ(SplitString("\n\n", "\r\n", false), (AString{"", "", ""}));
}

TEST(SplitByChar, EmptyPartsAndEmptyText) {
    AString parts;
    // Each call replaces the vector's content and returns the number of parts. Trailing separators
    // keep their empty parts, so "a,," gives 3.
    EXPECT_EQ(SplitByChar("a,,b", ',', parts), 3u);
    EXPECT_EQ(parts, (AString{"a", "", "b"}));
    EXPECT_EQ(SplitByChar("a,,", ',', parts), 3u);
    EXPECT_EQ(parts, (AString{"a", "", ""}));
    EXPECT_EQ(SplitByChar("abc", ',', parts), 1u);
    EXPECT_EQ(parts, (AString{"abc"}));
    // Empty text returns 0 and leaves the vector as it was, unlike SplitString, which gives one
    // empty part.
    parts = {"untouched"};
    EXPECT_EQ(SplitByChar("", ',', parts), 0u);
    EXPECT_EQ(parts, (AString{"untouched"}));
}

TEST(SplitLines, ByKindAndDetected) {
    // Kind 0 detects the break from the text, and a trailing break keeps an empty last part.
    EXPECT_EQ(SplitLines("a\r\nb\r\n", 0), (AString{"a", "b", ""}));
    EXPECT_EQ(SplitLines("a\nb", 0), (AString{"a", "b"}));
    EXPECT_EQ(SplitLines("a\rb", 0), (AString{"a", "b"}));
    // Text without any break, or with mixed breaks, yields an empty vector rather than one part.
    EXPECT_TRUE(SplitLines("no break", 0).empty());
    EXPECT_TRUE(SplitLines("a\r\nb\nc", 0).empty());  // mixed breaks
    EXPECT_EQ(SplitLines("a\rx\nb", kBreakCRLF), (AString{"ax", "b"}));  // kind 1 drops every CR
    // Under kBreakLF a CR stays inside the part before the LF.
    EXPECT_EQ(SplitLines("a\r\nb", kBreakLF), (AString{"a\r", "b"}));
    EXPECT_TRUE(SplitLines("", kBreakLF).empty());
}

TEST(SplitAt, FirstLastAndAnyOf) {
    std::string l = "l", r = "r";
    // Splits at the first '=': "k=v=w" gives "k" and "v=w".
    EXPECT_TRUE(SplitAtChar("k=v=w", '=', l, r));
    EXPECT_EQ(l + "|" + r, "k|v=w");
    EXPECT_FALSE(SplitAtChar("kv", '=', l, r));
    // On failure SplitAtChar clears both outputs.
    EXPECT_EQ(l + "|" + r, "|");
    EXPECT_TRUE(SplitAtLastCharFast("k=v=w", '=', l, r));
    EXPECT_EQ(l + "|" + r, "k=v|w");
    EXPECT_FALSE(SplitAtFirstCharFast("kv", '=', l, r));
    // The Fast variants fail differently: the whole text goes to the left output and the right
    // output is cleared.
    EXPECT_EQ(l + "|" + r, "kv|");
    EXPECT_FALSE(SplitAtLastCharFast("kv", '=', l, r));
    EXPECT_EQ(l + "|" + r, "kv|");
    // The earliest of any listed character wins: ';' at index 1 comes before ',' at index 3.
    SplitAtFirstOf("a;b,c", ",;", l, r);
    EXPECT_EQ(l + "|" + r, "a|b,c");
    SplitAtFirstOf("abc", ",;", l, r);
    EXPECT_EQ(l + "|" + r, "|");
    std::string text = "x:y";
    EXPECT_TRUE(SplitAtChar(text, ':', text, r));  // the text may be one of the outputs
    EXPECT_EQ(text + "|" + r, "x|y");
}

TEST(ExtractBetween, PairsStripsAndKeeps) {
    std::string inner = "?", outer = "?";
    // Outer is the text with the pair and its content replaced by the replacement, here empty, so
    // "f(a,b)" leaves "f".
    ExtractBetween("f(a,b)", "(", ")", "", "", "", {.FromLeft = true}, inner, outer);
    EXPECT_EQ(inner, "a,b");
    EXPECT_EQ(outer, "f");
    // Innermost pair, delimiters kept on both sides, blanks stripped around the cut.
    ExtractBetween("x  (a(b)c)  y", "(", ")", " ", " ", "#",
                   {.KeepOpenOuter = true, .KeepCloseOuter = true, .KeepOpenInner = true, .KeepCloseInner = true},
                   inner, outer);
    EXPECT_EQ(inner, "(b)");
    EXPECT_EQ(outer, "x  (a(#)c)  y");
    // The stripped characters go from both sides of the cut, and "-" takes the place of "  [c]  ".
    ExtractBetween("ab  [c]  d", "[", "]", " ", " ", "-", {.FromLeft = true}, inner, outer);
    EXPECT_EQ(inner, "c");
    EXPECT_EQ(outer, "ab-d");
    ExtractBetween("   [c]   ", "[", "]", " ", " ", "", {.FromLeft = true}, inner, outer);
    EXPECT_EQ(outer, "  ");  // when all would go, one character stays on each side
    // Without a pair, inner is cleared and outer is the whole text.
    ExtractBetween("no pair", "(", ")", "", "", "", {.FromLeft = true}, inner, outer);
    EXPECT_EQ(inner, "");
    EXPECT_EQ(outer, "no pair");
}

TEST(Positions, OneBasedWithZeroForNotFound) {
    // Starts are one-based too: start 3 begins at 'c' and finds the second 'b' at 4, and a start
    // past the end gives 0.
    EXPECT_EQ(PosOfChar('b', "abcb", 0), 2u);
    EXPECT_EQ(PosOfChar('b', "abcb", 3), 4u);
    EXPECT_EQ(PosOfChar('b', "abcb", 5), 0u);
    // Searches backward from position 3, so the 'b' at 4 is not seen. Start 0 searches the whole
    // text.
    EXPECT_EQ(LastPosOfChar('b', "abcb", 3), 2u);
    EXPECT_EQ(LastPosOfChar('a', "abcb", 0), 1u);
    EXPECT_EQ(LastPosOfChar('b', "abcb", 5), 0u);
    EXPECT_EQ(PosCharFast("abcb", 'c'), 3u);
    EXPECT_EQ(PosCharFast("abcb", 'z'), 0u);
    // Unlike PosOfChar, start 0 finds nothing here.
    EXPECT_EQ(PosCharFrom("abcb", 'b', 0), 0u);
    EXPECT_EQ(PosCharFrom("abcb", 'b', 3), 4u);
    // A start of -1 searches from the end, while 0 and starts past the end give 0.
    EXPECT_EQ(LastPosCharFast("abcb", 'b', -1), 4u);
    EXPECT_EQ(LastPosCharFast("abcb", 'b', 3), 2u);
    EXPECT_EQ(LastPosCharFast("abcb", 'b', 0), 0u);
    EXPECT_EQ(LastPosCharFast("abcb", 'b', 5), 0u);
    EXPECT_EQ(PosEx("abab", "ab", 2), 3u);
    EXPECT_EQ(PosEx("abab", "ab", 4), 0u);  // cannot fit behind start
    // An empty pattern is never found.
    EXPECT_EQ(PosEx("abab", "", 1), 0u);
    EXPECT_EQ(PosEx("ab", "abc", 1), 0u);
    EXPECT_EQ(PosEx("aBc", "bc", 1), 0u);  // case-sensitive
    EXPECT_EQ(PosChecked("xxabc", "abc"), 3u);
    EXPECT_EQ(PosChecked("", "a"), 0u);
}

TEST(Counting, CharsAndOverlappingSubstrings) {
    // CountChar takes the character first, CountCharFast takes the text first.
    EXPECT_EQ(CountChar('a', "banana"), 3u);
    EXPECT_EQ(CountCharFast("banana", 'z'), 0u);
    // Matches may overlap: "aa" starts at positions 1, 2 and 3 of "aaaa".
    EXPECT_EQ(CountSubstr("aaaa", "aa"), 3u);
    EXPECT_EQ(CountSubstr("banana", "ana"), 2u);
    EXPECT_EQ(CountSubstr("banana", ""), 0u);
}

TEST(LineBreaks, DetectionAndCounting) {
    EXPECT_EQ(DetectLineBreak("x\r\n"), kBreakCRLF);
    EXPECT_EQ(DetectLineBreak("x\n"), kBreakLF);
    EXPECT_EQ(DetectLineBreak("x\r"), kBreakCR);
    // The first LF is not preceded by a CR, so the later CR LF does not count.
    EXPECT_EQ(DetectLineBreak("a\nb\r\n"), kBreakLF);  // the first LF decides
    EXPECT_EQ(DetectLineBreak("\n"), kBreakLF);
    EXPECT_EQ(DetectLineBreak(""), kBreakNone);
    // A lone CR earlier in the text does not decide here when a CR LF follows it.
    EXPECT_EQ(FirstLineBreakKind("a\rb\r\n"), kBreakCRLF);
    // Counting wants a single kind throughout; one CR LF and one lone LF give none.
    EXPECT_EQ(LineBreakKindByCount("a\r\nb\n"), kBreakNone);
    EXPECT_EQ(LineBreakKindByCount("a\r\nb\r\n"), kBreakCRLF);
    EXPECT_EQ(LineBreakKindByCount("a\n\rb"), kBreakNone);  // as many CR as LF, but not in pairs
    EXPECT_EQ(LineBreakKindByCount("a\nb"), kBreakLF);
    EXPECT_EQ(LineBreakKindByCount("a\rb"), kBreakCR);
    EXPECT_EQ(LineBreakKindByCount("ab"), kBreakNone);
    EXPECT_TRUE(EndsWithLineBreak("a\r\n", "\r\n"));
    EXPECT_FALSE(EndsWithLineBreak("a\n", "\r\n"));
    // An empty break never matches.
    EXPECT_FALSE(EndsWithLineBreak("a", ""));
    EXPECT_TRUE(EndsWithLineBreak("a\r\n", "\r\nxyz"));  // cut to two characters
    EXPECT_EQ(LineBreakText(kBreakCRLF), "\r\n");
    // A kind with no known text gives an empty string.
    EXPECT_EQ(LineBreakText(7), "");
}

TEST(FindDuplicates, OneEntryPerEarlierEqualItem) {
    // Seeded with a stale entry to show that the call replaces the list.
    AString dups{"stale"};
    EXPECT_TRUE(FindDuplicates({"a", "b", "a", "A", "a"}, dups));
    EXPECT_EQ(dups, (AString{"a", "a", "a"}));  // third a: once; fifth a: twice
    // Matching is case-sensitive, so "A" is no duplicate of "a". Without duplicates the result is
    // false and the list is left empty.
    EXPECT_FALSE(FindDuplicates({"a", "A"}, dups));
    EXPECT_TRUE(dups.empty());
}

TEST(Filtering, SetsListsAndCase) {
    const CharSet digits = MakeCharSet("0123456789");
    // Only ASCII letters change; byte 0xE4 passes through.
    EXPECT_EQ(UpperCaseAscii("ab\xE4z9"), "AB\xE4Z9");
    EXPECT_EQ(RemoveCharsInSet("a1b22c", digits), "abc");
    EXPECT_EQ(KeepCharsInSet("a1b22c", digits), "122");
    // The NUL byte goes in both modes: here it is dropped although the set lacks it, and in the
    // next line it is dropped although the set lists it.
    EXPECT_EQ(FilterChars(true, std::string("a1\0b", 4), "1"), "ab");
    EXPECT_EQ(FilterChars(false, std::string("a1\0b", 4), std::string("1\0", 2)), "1");
    // A removed character comes back as '\0'.
    EXPECT_EQ(FilterChar(true, 'x', "xy"), '\0');
    EXPECT_EQ(FilterChar(false, 'x', "xy"), 'x');
    EXPECT_EQ(ReplaceChars("a,b;c", '_', ",;"), "a_b_c");
    EXPECT_EQ(ReplaceCharsInSet("a1b", digits, '#'), "a#b");
    // Runs become one character each, including those at the ends.
    EXPECT_EQ(CollapseRuns("--a---b-", '-'), "-a-b-");
}

TEST(CollapseSeparators, RunsEndsAndSeparatorsOnly) {
    const CharSet blanks = MakeCharSet(" \t");
    std::string text = "  a\t\tb ";
    // Returns the number of replacement characters left: "a b" has 1, and without trimming " a b "
    // has 3.
    EXPECT_EQ(CollapseSeparators(text, blanks, ' ', true), 1u);
    EXPECT_EQ(text, "a b");
    text = "  a\t\tb ";
    EXPECT_EQ(CollapseSeparators(text, blanks, ' ', false), 3u);
    EXPECT_EQ(text, " a b ");
    // Text made only of separators collapses to nothing, with a count of 0.
    for (const char* only : {" ", " \t \t", "\t"}) {
        text = only;
        EXPECT_EQ(CollapseSeparators(text, blanks, ' ', true), 0u) << only;
        EXPECT_EQ(text, "");
    }
    text = "";
    EXPECT_EQ(CollapseSeparators(text, blanks, ' ', true), 0u);
}

TEST(CountTokens, TokensAndCollapsedText) {
    struct Case {
        std::string text;
        std::size_t tokens;
        std::string collapsed;
    };
    // Collapsed text keeps the first separator of each inner run: ";, " becomes ';' and " ;; "
    // becomes ' '. Runs at the ends vanish, as in ";a".
    const Case cases[] = {{"a b", 2, "a b"},           {"  a ;; b\t", 2, "a b"}, {"a;, b", 2, "a;b"},
                          {"abc", 1, "abc"},            {"", 0, ""},              {" ", 0, ""},
                          {" ;\t ", 0, ""},             {";a", 1, "a"}};
    for (const Case& c : cases) {
        // Seeded with "?" to show that the output is overwritten even when there are no tokens.
        std::string collapsed = "?";
        EXPECT_EQ(CountTokens(c.text, " ;,\t", collapsed), c.tokens) << c.text;
        EXPECT_EQ(collapsed, c.collapsed) << c.text;
    }
}

TEST(Editing, SmallTextRoutines) {
    EXPECT_EQ(TrimCharsAtEnds("\"x\"", "\""), "x");
    EXPECT_EQ(TrimCharsAtEnds("\"\"x\"\"", "\""), "\"x\"");  // at most one at each end
    EXPECT_EQ(TrimCharsAtEnds("\"", "\""), "");
    EXPECT_EQ(TrimCharsAtEnds("", "\""), "");
    EXPECT_EQ(DeleteAll("xabyabab", "ab"), "xy");
    EXPECT_EQ(DeleteAll("aabb", "ab"), "ab");  // the search goes on behind the deletion only
    EXPECT_EQ(DeleteAll("abc", ""), "abc");
    // Empty text is never padded, and text longer than the width is not cut.
    EXPECT_EQ(PadRight("", '.', 5), "");
    EXPECT_EQ(PadRight("ab", '.', 5), "ab...");
    EXPECT_EQ(PadRight("abcdef", '.', 5), "abcdef");
    // The prefix and suffix wrap the kept part only when something was cut; "abc" at limit 3 stays
    // bare.
    EXPECT_EQ(AbbrevLeft("abcdef", 3, "[", "...]"), "[abc...]");
    EXPECT_EQ(AbbrevRight("abcdef", 3, "...", ""), "...def");
    EXPECT_EQ(AbbrevLeft("abc", 3, "[", "]"), "abc");
    EXPECT_EQ(ReverseString("abc"), "cba");
    // Positions are one-based and inclusive: 2 to 4 gives "bcd". An end past the text is clipped,
    // and a start past the end gives "".
    EXPECT_EQ(CopyFromTo("abcdef", 2, 4), "bcd");
    EXPECT_EQ(CopyFromTo("abcdef", 5, 99), "ef");
    EXPECT_EQ(CopyFromTo("abcdef", 4, 3), "");
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(JoinStrings({}, ","), "");
}

TEST(StrToCharBuf, NeverWritesPastTheCapacity) {
    char buf[6];
    std::fill(std::begin(buf), std::end(buf), 'X');
    // Capacity 4 takes 3 characters and a terminating NUL; bytes 4 and 5 keep their 'X'.
    EXPECT_EQ(StrToCharBuf("abcdefgh", buf, 4), 3u);
    EXPECT_EQ(std::string(buf, 6), std::string("abc\0XX", 6));
    EXPECT_EQ(StrToCharBuf("ab", buf, 6), 2u);
    EXPECT_STREQ(buf, "ab");
    buf[0] = 'Q';
    // Capacity 0 writes nothing, not even the NUL.
    EXPECT_EQ(StrToCharBuf("ab", buf, 0), 0u);
    EXPECT_EQ(buf[0], 'Q');
}

// Names are cut at whole characters: a well-formed UTF-8 sequence is one character and every
// other byte one by itself. The same limit is applied once as a count of characters and once as
// a budget of bytes.
TEST(NameCuts, WholeCharactersByCountAndByBytes) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string characters;  // CutToCharacters(text, limit)
        std::string bytes;       // CutToBytes(text, limit)
        const char* what;
    };
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const std::string cjk = kTenChineseCharacters;
    const std::string tree = "\xf0\x9f\x8c\xb2";
    // Worked numbers for the repeated word: each copy is 6 characters in 7 bytes. Three copies and
    // two underscores make 20 characters in 23 bytes, so the character cut keeps everything and
    // the 20-byte budget stops after 7+1+7+1+4 bytes. A four-byte character never fits a budget of
    // 2 bytes, so that cut is empty.
    const std::vector<Case> cases = {
        {twenty + "UVW", 20, twenty, twenty, "ASCII"},
        {"short", 20, "short", "short", "shorter than the limit"},
        {"", 5, "", "", "empty"},
        {"abc", 0, "", "", "limit 0"},
        {"Abcdefghijklmnopqrs\xc3\xa9_x", 20, "Abcdefghijklmnopqrs\xc3\xa9", "Abcdefghijklmnopqrs",
         "a two-byte character across the limit"},
        {"Z\xc3\xbcrich_Z\xc3\xbcrich_Z\xc3\xbcrich", 20, "Z\xc3\xbcrich_Z\xc3\xbcrich_Z\xc3\xbcrich",
         "Z\xc3\xbcrich_Z\xc3\xbcrich_Z\xc3\xbcr", "twenty characters in 23 bytes"},
        {cjk, 10, cjk, cjk.substr(0, 9), "three-byte characters"},
        {cjk, 20, cjk, cjk.substr(0, 18), "three-byte characters, longer limit"},
        {tree + tree + tree, 2, tree + tree, "", "four-byte characters"},
        {tree + tree + tree, 10, tree + tree + tree, tree + tree, "four-byte characters in ten bytes"},
        {"\xe9t\xe9t\xe9", 3, "\xe9t\xe9", "\xe9t\xe9", "Latin-1 bytes count one each"},
        {"ab\xe4\xb8", 3, "ab\xe4", "ab\xe4", "a sequence cut short at the end"},
        {"\xe4\xb8x\xe4\xb8\xad", 4, "\xe4\xb8x\xe4\xb8\xad", "\xe4\xb8x", "a sequence cut short, then a whole one"},
        {"\xc0\xaf\xe0\x80\xaf", 3, "\xc0\xaf\xe0", "\xc0\xaf\xe0", "overlong forms"},
        {"\xed\xa0\x80", 2, "\xed\xa0", "\xed\xa0", "a surrogate"},
        {"\xf4\x90\x80\x80", 1, "\xf4", "\xf4", "above U+10FFFF"},
        {"\xf4\x8f\xbf\xbfx", 1, "\xf4\x8f\xbf\xbf", "", "U+10FFFF, the last character"},
        {"\x80\xbf-", 2, "\x80\xbf", "\x80\xbf", "continuation bytes alone"},
        {"a\xc3\xa9\xc3", 2, "a\xc3\xa9", "a", "a whole character before a cut-short one"},
    };
    // Both cuts see the same characters; they differ only in whether the limit counts characters
    // or bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(CutToCharacters(c.text, c.limit), c.characters) << c.what;
        EXPECT_EQ(CutToBytes(c.text, c.limit), c.bytes) << c.what;
    }
}

// Shown text is cut at the same whole characters as names: from the left (AbbrevLeft) or from the
// right (AbbrevRight, which finds the characters from the left as well); ASCII byte for byte.
TEST(NameCuts, ShownTextKeepsWholeCharactersAtEitherEnd) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::size_t characters;  // CountCharacters(text)
        std::string left;        // AbbrevLeft(text, limit, "<", ">")
        std::string right;       // AbbrevRight(text, limit, "<", ">")
        const char* what;
    };
    const std::string cjk = kTenChineseCharacters;
    const std::string tree = "\xf0\x9f\x8c\xb2";
    // With a limit of 2, the right cut of the cut-short case keeps the last two of its three
    // characters, the lone second byte and the whole three-byte one.
    const std::vector<Case> cases = {
        {"abcdef", 3, 6, "<abc>", "<def>", "ASCII"},
        {"abc", 3, 3, "abc", "abc", "as long as the limit"},
        {"", 0, 0, "", "", "empty"},
        {"abc", 0, 3, "<>", "<>", "limit 0"},
        {"ab\xc3\xa9" "cd", 3, 5, "<ab\xc3\xa9>", "<\xc3\xa9" "cd>", "a two-byte character at the cut"},
        {cjk, 4, 10, "<" + cjk.substr(0, 12) + ">", "<" + cjk.substr(18) + ">", "three-byte characters"},
        {cjk, 10, 10, cjk, cjk, "ten three-byte characters in 30 bytes"},
        {"x" + tree + tree, 2, 3, "<x" + tree + ">", "<" + tree + tree + ">", "four-byte characters"},
        {"\xe9t\xe9t\xe9", 3, 5, "<\xe9t\xe9>", "<\xe9t\xe9>", "Latin-1 bytes count one each"},
        {"\xe4\xb8\xe4\xb8\xad", 2, 3, "<\xe4\xb8>", "<\xb8\xe4\xb8\xad>", "a sequence cut short, then a whole one"},
        {"\xe4\xb8\xad\xad", 1, 2, "<\xe4\xb8\xad>", "<\xad>", "a continuation byte behind a whole character"},
        {"a\xc3\xa9\xc3", 2, 3, "<a\xc3\xa9>", "<\xc3\xa9\xc3>", "a character cut short at the end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountCharacters(c.text), c.characters) << c.what;
        EXPECT_EQ(AbbrevLeft(c.text, c.limit, "<", ">"), c.left) << c.what;
        // AbbrevRight finds character bounds from the left, so a continuation byte after a whole
        // character counts as its own character.
        EXPECT_EQ(AbbrevRight(c.text, c.limit, "<", ">"), c.right) << c.what;
    }
}

// A message lists the first items a line each and counts the rest, so a long list still fits a box.
TEST(ListedLines, FirstItemsThenTheCountOfTheRest) {
    // Builds "n1" to "nn" for a list of n items.
    const auto items = [](std::size_t n) {
        AString list;
        for (std::size_t k = 1; k <= n; ++k) list.push_back("n" + std::to_string(k));
        return list;
    };
    EXPECT_EQ(ListedLines({}), "");
    // Each item is preceded by CR LF, and nothing follows the last one.
    EXPECT_EQ(ListedLines(items(2)), "\r\nn1\r\nn2");
    EXPECT_EQ(ListedLines(items(3), 3), "\r\nn1\r\nn2\r\nn3");
    // One item past the limit of 3 becomes a count line instead of a fourth entry.
    EXPECT_EQ(ListedLines(items(4), 3), "\r\nn1\r\nn2\r\nn3\r\n... and 1 more");
    // Without a limit, twenty items still fit with no count line, so the default is 20, and 25
    // items add "... and 5 more".
    const std::string twenty = ListedLines(items(20));
    EXPECT_EQ(ListedLines(items(25)), twenty + "\r\n... and 5 more");
    EXPECT_EQ(twenty.find("more"), std::string::npos);
}
