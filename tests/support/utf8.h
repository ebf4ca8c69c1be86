// UTF-8 for the tests of names: a sample of another script, and whether a text is UTF-8
// throughout.
#pragma once

#include <string_view>

#include "foundation/strings.h"

// Ten characters of Chinese script, three bytes each.
inline constexpr char kTenChineseCharacters[] =
    "\xe5\x8c\x97\xe4\xba\xac\xe4\xb8\x8a\xe6\xb5\xb7\xe5\xb9\xbf\xe5\xb7\x9e\xe6\xb7\xb1\xe5\x9c\xb3\xe5\xa4\xa9\xe6"
    "\xb4\xa5";

// The characters of UTF-8 text: its bytes that do not continue a character.
inline std::size_t Utf8Characters(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

inline bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8CharLength(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}
