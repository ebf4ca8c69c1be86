/*
 * Implements the declared string routines over byte-level search and edit primitives. The local
 * helpers turn the primitives' negative "none" results into npos, and ToPos turns npos into the
 * 1-based positions, with 0 for none, that the interface uses. Most routines that fill caller
 * strings build the result in locals and assign it last, so the input view may look into one of
 * the outputs. The UTF-8 cuts share WholeCharacters, which counts each byte that starts no
 * sequence as one character. This keeps CountCharacters, the cuts and the abbreviations agreeing
 * on where a character ends.
 */
#include "foundation/strings.h"

#include "foundation/number_text.h"
#include "foundation/primitives.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// 1-based position of a 0-based index (npos: 0).
std::size_t ToPos(std::size_t index) { return index == npos ? 0 : index + 1; }

bool InList(char c, std::string_view list) { return list.find(c) != npos; }

std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

// 0-based index of the first ch at or after from, npos when none.
std::size_t FindByte(std::string_view text, char ch, std::size_t from = 0) {
    // The early return is needed because a from past the end would make the length passed below
    // wrap around; a search from exactly the end would find nothing anyway.
    if (from >= text.size()) return npos;
    // IndexByte searches only the tail starting at from, so its offset is relative and is shifted
    // back by from.
    const std::ptrdiff_t at = IndexByte(text.data() + from, Byte(ch), text.size() - from);
    return at < 0 ? npos : from + static_cast<std::size_t>(at);
}

// 0-based index of the last ch among the first count characters, npos when none.
std::size_t FindLastByte(std::string_view text, char ch, std::size_t count) {
    // count is cut to the text's length so the search never reads past it; callers pass positions
    // that may equal the length.
    const std::ptrdiff_t at = LastIndexByte(text.data(), Byte(ch), std::min(count, text.size()));
    return at < 0 ? npos : static_cast<std::size_t>(at);
}

}  // namespace

std::string_view LineBreakText(LineBreakKind kind) {
    switch (kind) {
        case kBreakCRLF: return "\r\n";
        case kBreakLF: return "\n";
        case kBreakCR: return "\r";
        default: return "";
    }
}

// ---- Splitting ----

AString SplitString(std::string_view text, std::string_view separator, bool dropTrailing) {
    // Only the first two separator characters count, and the text is always split at the last of
    // them, for one- and two-character separators alike.
    separator = separator.substr(0, 2);
    if (separator.empty() || text.empty()) return AString{std::string(text)};
    const char last = separator.back();
    // With a two-character separator the first one goes with each split when it is there.
    const bool pair = separator.size() == 2 && separator[0] != separator[1];
    const char first = separator[0];
    // A trailing separator, together with its first character for a distinct pair, is cut off
    // before splitting. Example: "a\r\nb\r\n" split at "\r\n" gives {"a", "b"}, and a text that
    // was only the separator gives one empty part.
    if (dropTrailing && text.back() == last) {
        text.remove_suffix(1);
        if (pair && !text.empty() && text.back() == first) text.remove_suffix(1);
        if (text.empty()) return AString{std::string()};
    }
    AString parts;
    // Each occurrence of the split character ends one part and the tail adds one more, so the
    // reservation is exact.
    parts.reserve(CountChar(last, text) + 1);
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = FindByte(text, last, start);
        if (at == npos) break;
        std::size_t end = at;
        // end > start keeps end - start from wrapping when a part is empty.
        if (pair && end > start && text[end - 1] == first) --end;
        parts.emplace_back(text.substr(start, end - start));
        start = at + 1;
    }
    // The text after the last split character, possibly empty, is always the final part.
    parts.emplace_back(text.substr(start));
    return parts;
}

std::size_t SplitByChar(std::string_view text, char separator, AString& parts) {
    // Returning before touching parts is what leaves the caller's vector as it was for empty text;
    // otherwise result is built apart and moved in whole.
    if (text.empty()) return 0;
    AString result;
    result.reserve(CountChar(separator, text) + 1);
    std::size_t start = 0;
    for (std::size_t at; (at = FindByte(text, separator, start)) != npos; start = at + 1) {
        result.emplace_back(text.substr(start, at - start));
    }
    result.emplace_back(text.substr(start));
    parts = std::move(result);
    return parts.size();
}

AString SplitLines(std::string_view text, LineBreakKind kind) {
    // Mixed or absent breaks give kBreakNone again, which falls to the default case and returns no
    // lines.
    if (kind == kBreakNone) kind = LineBreakKindByCount(text);
    AString lines;
    switch (kind) {
        case kBreakCRLF: {
            // Every CR is removed, lone ones included, before splitting at LF; the buffer is sized
            // to the text and shrunk to the length RemoveByte reports. A trailing break leaves an
            // empty last line, because SplitByChar keeps empty parts: "a\r\n" gives {"a", ""}.
            std::string noCR(text.size(), '\0');
            noCR.resize(RemoveByte(text.data(), Byte('\r'), text.size(), noCR.data()));
            SplitByChar(noCR, '\n', lines);
            break;
        }
        case kBreakLF: SplitByChar(text, '\n', lines); break;
        case kBreakCR: SplitByChar(text, '\r', lines); break;
        default: break;
    }
    return lines;
}

namespace {

void SplitAtIndex(std::string_view text, std::size_t at, std::string& left, std::string& right) {
    // Both halves are copied before either output is assigned, so text may view left or right
    // without being overwritten midway.
    std::string l(text.substr(0, at));
    std::string r(text.substr(at + 1));
    left = std::move(l);
    right = std::move(r);
}

// Not found: left := the whole text, right := empty.
bool SplitOrWhole(std::string_view text, std::size_t at, std::string& left, std::string& right) {
    if (at == npos) {
        left = std::string(text);
        right.clear();
        return false;
    }
    SplitAtIndex(text, at, left, right);
    return true;
}

}  // namespace

bool SplitAtChar(std::string_view text, char ch, std::string& left, std::string& right) {
    const std::size_t at = FindByte(text, ch);
    // Unlike SplitAtFirstCharFast, a missing ch empties both outputs rather than handing back the
    // whole text.
    if (at == npos) {
        left.clear();
        right.clear();
        return false;
    }
    SplitAtIndex(text, at, left, right);
    return true;
}

bool SplitAtFirstCharFast(std::string_view text, char ch, std::string& left, std::string& right) {
    return SplitOrWhole(text, FindByte(text, ch), left, right);
}

bool SplitAtLastCharFast(std::string_view text, char ch, std::string& left, std::string& right) {
    return SplitOrWhole(text, FindLastByte(text, ch, text.size()), left, right);
}

void SplitAtFirstOf(std::string_view text, std::string_view chars, std::string& left, std::string& right) {
    // A negative result is taken as no match.
    const std::ptrdiff_t found = IndexOfAnyChar(text.data(), chars.data(), text.size(), chars.size());
    const std::size_t at = found < 0 ? npos : static_cast<std::size_t>(found);
    if (at == npos) {
        left.clear();
        right.clear();
        return;
    }
    SplitAtIndex(text, at, left, right);
}

void ExtractBetween(std::string_view text, std::string_view opens, std::string_view closes,
                    std::string_view stripBefore, std::string_view stripAfter, std::string_view insert,
                    const ExtractBetweenOptions& options, std::string& inner, std::string& outer) {
    // Positions are 1-based here, 0 for none.
    std::size_t open = 0;
    std::size_t close = 0;
    // FromLeft takes the open character whose first occurrence lies furthest right, then the
    // nearest close character at or after it. close starts at the text's length, so without one
    // the last character serves as the close delimiter and is left out of inner.
    if (options.FromLeft) {
        for (char c : opens) open = std::max(open, ToPos(FindByte(text, c)));
        close = text.size();
        if (open > 0) {
            for (char c : closes) {
                const std::size_t p = ToPos(FindByte(text, c, open - 1));
                if (p > 0 && p < close) close = p;
            }
        }
    } else {
        // Otherwise close is the furthest-right first occurrence among the close characters, and
        // open is the last open character within the first close characters. Example: "f(a(b)c)"
        // with "(" and ")" gives close 6 and open 4, so inner is "b" and outer is "f(a" + insert +
        // "c)".
        for (char c : closes) close = std::max(close, ToPos(FindByte(text, c)));
        if (close > 0) {
            for (char c : opens) open = std::max(open, ToPos(FindLastByte(text, c, close)));
        }
    }
    if (open == 0 || close == 0) {
        // The whole text is copied before inner is cleared, since text may view inner or outer.
        std::string whole(text);
        inner.clear();
        outer = std::move(whole);
        return;
    }
    const char openChar = text[open - 1];
    const char closeChar = text[close - 1];
    std::string in;
    if (options.KeepOpenInner) in.push_back(openChar);
    // Adjacent delimiters (close == open + 1) leave nothing between them.
    if (close > open + 1) in.append(text.substr(open, close - open - 1));
    if (options.KeepCloseInner) in.push_back(closeChar);

    // Stripping below stops at one character, so the first character of the text before the pair
    // and the last character of the text after it are kept even when listed.
    std::string_view left = text.substr(0, open - 1);
    std::string_view right = text.substr(std::min(close, text.size()));
    while (left.size() > 1 && InList(left.back(), stripBefore)) left.remove_suffix(1);
    while (right.size() > 1 && InList(right.front(), stripAfter)) right.remove_prefix(1);

    std::string out(left);
    if (options.KeepOpenOuter) out.push_back(openChar);
    out.append(insert);
    if (options.KeepCloseOuter) out.push_back(closeChar);
    out.append(right);
    inner = std::move(in);
    outer = std::move(out);
}

// ---- Searching and counting ----

std::size_t PosOfChar(char ch, std::string_view text, std::size_t start) {
    // Start 0 is read as 1; FindByte then searches from 0-based start - 1, so a hit at start
    // itself counts.
    if (start == 0) start = 1;
    if (start > text.size()) return 0;
    return ToPos(FindByte(text, ch, start - 1));
}

std::size_t LastPosOfChar(char ch, std::string_view text, std::size_t start) {
    if (start == 0) start = 1;
    if (start > text.size()) return 0;
    // FindLastByte over the first start characters covers positions 1 to start, that is, at or
    // before start.
    return ToPos(FindLastByte(text, ch, start));
}

std::size_t PosCharFast(std::string_view text, char ch) { return ToPos(FindByte(text, ch)); }

std::size_t PosCharFrom(std::string_view text, char ch, std::size_t start) {
    if (start == 0 || start > text.size()) return 0;
    return ToPos(FindByte(text, ch, start - 1));
}

std::size_t LastPosCharFast(std::string_view text, char ch, std::ptrdiff_t n) {
    // For n >= 0, n is the count of leading characters searched: n = 3 finds ch only at positions
    // 1 to 3.
    if (n < 0) return ToPos(FindLastByte(text, ch, text.size()));
    if (n == 0 || static_cast<std::size_t>(n) > text.size()) return 0;
    return ToPos(FindLastByte(text, ch, static_cast<std::size_t>(n)));
}

std::size_t CountChar(char ch, std::string_view text) { return CountByteFast(text.data(), Byte(ch), text.size()); }

std::size_t CountSubstr(std::string_view text, std::string_view sub) {
    if (sub.empty()) return 0;
    std::size_t n = 0;
    // Each search resumes one past the previous hit, so overlaps count: "aaa" holds "aa" twice.
    for (std::size_t at = text.find(sub); at != npos; at = text.find(sub, at + 1)) ++n;
    return n;
}

std::size_t PosExPlain(std::string_view text, std::string_view sub, std::size_t start) {
    if (text.empty() || sub.empty() || start == 0 || sub.size() > text.size()) return 0;
    // The last start at which sub still fits is length - sub length + 1. With a text of 5 and a
    // sub of 2, start may be 4 at most.
    if (start > text.size() - sub.size() + 1) return 0;
    return ToPos(text.find(sub, start - 1));
}

std::size_t PosChecked(std::string_view text, std::string_view sub) {
    // The 0-based index, negative when absent, is turned into the 1-based form before the
    // comparison below.
    const std::ptrdiff_t at = SearchBytes(text.data(), sub.data(), text.size(), sub.size());
    const std::size_t pos = at < 0 ? 0 : static_cast<std::size_t>(at) + 1;
    // The processor-specific search must agree with the plain one; a difference is a bug, not data.
    if (pos != PosExPlain(text, sub, 1)) throw std::logic_error("Assertion failure");
    return pos;
}

bool EndsWithLineBreak(std::string_view text, std::string_view lineBreak) {
    // Only the first two characters of lineBreak are compared; an empty one never matches.
    lineBreak = lineBreak.substr(0, 2);
    return !lineBreak.empty() && text.size() >= lineBreak.size() &&
           text.substr(text.size() - lineBreak.size()) == lineBreak;
}

LineBreakKind DetectLineBreak(std::string_view text) {
    const std::size_t lf = FindByte(text, '\n');
    // Only the first LF decides, so a CR elsewhere does not matter once an LF exists: "a\rb\n" is
    // LF.
    if (lf != npos) return lf > 0 && text[lf - 1] == '\r' ? kBreakCRLF : kBreakLF;
    return FindByte(text, '\r') != npos ? kBreakCR : kBreakNone;
}

LineBreakKind LineBreakKindByCount(std::string_view text) {
    std::size_t lf = 0, cr = 0, pairs = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lf;
            if (i > 0 && text[i - 1] == '\r') ++pairs;
        } else if (text[i] == '\r') {
            ++cr;
        }
    }
    if (lf == 0 && cr == 0) return kBreakNone;
    if (cr == 0) return kBreakLF;
    if (lf == 0) return kBreakCR;
    // CRLF needs as many LFs as CRs, with every CR directly before an LF. "a\r\nb\n" has 2 LFs and
    // 1 CR, so it counts as mixed and gives none.
    if (lf != cr) return kBreakNone;
    return pairs == cr ? kBreakCRLF : kBreakNone;
}

bool FindDuplicates(const AString& items, AString& dups) {
    dups.clear();
    std::unordered_map<std::string_view, std::size_t> seen;
    seen.reserve(items.size());
    for (const std::string& item : items) {
        // operator[] starts a new text at 0, and earlier is how many equal items came before; the
        // item is added that many times. Three equal items add 0, 1 and 2 copies, 3 in all. Keys
        // view the strings in items, which outlive the map.
        std::size_t& earlier = seen[item];
        for (std::size_t k = 0; k < earlier; ++k) dups.push_back(item);
        ++earlier;
    }
    return !dups.empty();
}

// ---- Editing and filtering ----

std::string UpperCaseAscii(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string RemoveCharsInSet(std::string_view text, const CharSet& set) {
    std::string s(text.size(), '\0');
    // The output buffer has the input's size, the most a removal can leave, and is shrunk to the
    // reported length.
    s.resize(RemoveSetBytes(text.data(), set, text.size(), s.data()));
    return s;
}

std::string KeepCharsInSet(std::string_view text, const CharSet& set) {
    CharSet others;
    ComplementSet(set, others);
    return RemoveCharsInSet(text, others);
}

char FilterChar(bool drop, char ch, std::string_view list) {
    // ch is passed when its membership differs from drop. With drop a listed ch gives #0; without
    // drop an unlisted ch does.
    return InList(ch, list) != drop ? ch : '\0';
}

std::string FilterChars(bool drop, std::string_view text, std::string_view list) {
    CharSet listed = MakeCharSet(list);
    // gone is the set to remove: the listed characters when dropping, their complement when
    // keeping.
    CharSet gone = listed;
    if (!drop) ComplementSet(listed, gone);
    gone.Include('\0');  // never passed on
    return RemoveCharsInSet(text, gone);
}

std::string ReplaceChars(std::string_view text, char ch, std::string_view list) {
    return ReplaceCharsInSet(text, MakeCharSet(list), ch);
}

std::string ReplaceCharsInSet(std::string_view text, const CharSet& set, char ch) {
    std::string s(text);
    ReplaceSetBytes(s.data(), set, Byte(ch), s.size());
    return s;
}

std::string CollapseRuns(std::string_view text, char ch) {
    std::string s(text.size(), '\0');
    s.resize(CollapseRunsBytes(text.data(), s.data(), Byte(ch), text.size()));
    return s;
}

std::size_t CollapseSeparators(std::string& text, const CharSet& set, char sep, bool dropEnds) {
    if (text.empty()) return 0;
    // Set members become sep first, so a mixed run such as " ," collapses into a single sep.
    ReplaceSetBytes(text.data(), set, Byte(sep), text.size());
    text.resize(CollapseRunsBytes(text.data(), text.data(), Byte(sep), text.size()));
    std::size_t count = CountChar(sep, text);
    // Example: "  a, b " with set {' ', ','} and sep ',' becomes ",a,b," with 3 seps, then "a,b"
    // with 1. A text of separators only becomes "," and then empty, with count 0.
    if (dropEnds && count > 0) {
        if (text.back() == sep) {
            text.pop_back();
            --count;
        }
        if (!text.empty() && text.front() == sep) {
            text.erase(0, 1);
            --count;
        }
    }
    return count;
}

std::string TrimCharsAtEnds(std::string_view text, std::string_view list) {
    // At most one character is removed from each end, not a run. The end is checked first, so a
    // single listed character is removed once.
    if (!text.empty() && InList(text.back(), list)) text.remove_suffix(1);
    if (!text.empty() && InList(text.front(), list)) text.remove_prefix(1);
    return std::string(text);
}

std::size_t CountTokens(std::string_view text, std::string_view separators, std::string& collapsed) {
    const CharSet set = MakeCharSet(separators);
    std::string s;
    s.reserve(text.size());
    std::size_t tokens = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // run marks where the separator run begins, and its first character is what goes between
        // tokens. Example: "  a,; b" with " ,;" gives 2 tokens and "a,b".
        const std::size_t run = i;
        while (i < text.size() && set.Contains(text[i])) ++i;
        // Reaching the end inside a separator run ends the scan, so trailing separators add
        // nothing.
        if (i == text.size()) break;
        if (tokens > 0) s.push_back(text[run]);  // a run shortened to its first character
        ++tokens;
        while (i < text.size() && !set.Contains(text[i])) s.push_back(text[i++]);
    }
    collapsed = std::move(s);
    return tokens;
}

std::string DeleteAll(std::string_view text, std::string_view sub) {
    // Deleting a match and searching on from its position never looks back across the junction,
    // so this is a single left-to-right pass.
    if (sub.empty()) return std::string(text);
    std::string s;
    s.reserve(text.size());
    std::size_t start = 0;
    // Matches removed do not rejoin: deleting "ab" from "aabb" gives "ab", not an empty text.
    for (std::size_t at; (at = text.find(sub, start)) != npos; start = at + sub.size()) {
        s.append(text.substr(start, at - start));
    }
    s.append(text.substr(start));
    return s;
}

std::string PadRight(std::string_view text, char ch, std::size_t width) {
    std::string s(text);
    // An empty text is returned empty whatever the width.
    if (!s.empty() && s.size() < width) s.append(width - s.size(), ch);
    return s;
}

std::string ReverseString(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

std::string CopyFromTo(std::string_view text, std::size_t i, std::size_t j) {
    // i 0 is read as 1 and j is cut to the length. j < i, including any i past the end, gives an
    // empty string, so substr never gets a start beyond the text. Example: "hello", 2, 10 gives
    // "ello".
    if (i == 0) i = 1;
    j = std::min(j, text.size());
    if (j < i) return std::string();
    return std::string(text.substr(i - 1, j - i + 1));
}

std::string JoinStrings(const AString& items, std::string_view separator) {
    std::size_t total = 0;
    // This counts one separator too many; it only sizes the reservation.
    for (const std::string& item : items) total += item.size() + separator.size();
    std::string s;
    s.reserve(total);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) s.append(separator);
        s.append(items[i]);
    }
    return s;
}

std::string ListedLines(const AString& items, std::size_t most) {
    std::string text;
    // Each item is preceded, not followed, by CR LF, so the result starts with a break and can be
    // appended to a message line; most 0 leaves only the "more" line.
    for (std::size_t k = 0; k < items.size() && k < most; ++k) text += "\r\n" + items[k];
    if (items.size() > most) text += "\r\n... and " + UIntToStr(items.size() - most) + " more";
    return text;
}

std::size_t StrToCharBuf(std::string_view text, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    // One byte is kept for the terminator: capacity 4 copies at most 3 characters.
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return n;
}

std::size_t Utf8CharLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // i must be a valid index, because the lead byte is read without a bounds check.
    const unsigned char c = at(i);
    std::size_t length = 0;
    unsigned char low = 0x80;
    // low and high bound the second byte, and the lead byte narrows them. Example: E2 82 AC gives
    // 3, while E0 80 80 gives 0 because 80 lies below A0.
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // shorter forms
        if (c == 0xED) high = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;   // shorter forms
        if (c == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    // The full length is checked against the text before any continuation byte is read.
    if (i + length > text.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return length;
}

namespace {

// The bytes of the longest run of whole characters from the start that has at most `characters`
// characters and at most `bytes` bytes.
std::size_t WholeCharacters(std::string_view text, std::size_t characters, std::size_t bytes) {
    std::size_t end = 0;
    for (std::size_t count = 0; count < characters && end < text.size(); ++count) {
        // A byte that starts no sequence counts as one character of one byte, so the loop always
        // advances.
        const std::size_t length = std::max<std::size_t>(1, Utf8CharLength(text, end));
        // end never exceeds bytes, so bytes - end cannot wrap; a character that would cross the
        // limit ends the run.
        if (length > bytes - end) break;
        end += length;
    }
    return end;
}

}  // namespace

std::size_t CountCharacters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) i += std::max<std::size_t>(1, Utf8CharLength(text, i));
    return count;
}

std::string CutToCharacters(std::string_view text, std::size_t characters) {
    return std::string(text.substr(0, WholeCharacters(text, characters, text.size())));
}

std::string CutToBytes(std::string_view text, std::size_t bytes) {
    // Each character takes at least one byte, so bytes also bounds the number of characters. The
    // limit is cut to the text, so a large bytes returns the whole text, and a two-byte character
    // cut to 1 byte gives an empty string.
    return std::string(text.substr(0, WholeCharacters(text, bytes, std::min(bytes, text.size()))));
}

std::string AbbrevLeft(std::string_view text, std::size_t n, std::string_view prefix, std::string_view suffix) {
    const std::size_t end = WholeCharacters(text, n, text.size());
    // When n characters reach the text's end, nothing is cut and no prefix or suffix is added.
    if (end == text.size()) return std::string(text);
    std::string s(prefix);
    s.append(text.substr(0, end));
    s.append(suffix);
    return s;
}

std::string AbbrevRight(std::string_view text, std::size_t n, std::string_view prefix, std::string_view suffix) {
    // Characters are found from the left, as the cut from the left finds them.
    const std::size_t characters = CountCharacters(text);
    if (characters <= n) return std::string(text);
    std::string s(prefix);
    // Skipping characters - n from the start leaves exactly the last n: 5 characters with n 2 skip
    // 3.
    s.append(text.substr(WholeCharacters(text, characters - n, text.size())));
    s.append(suffix);
    return s;
}
