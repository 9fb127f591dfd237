/*
 * Decodes UTF-8 one sequence at a time and builds cleaning, validation, splitting and trimming on
 * that one decoder. The decoder reports a length of at least 1 even for ill-formed input, so the
 * loops that add it to their index move forward and end. Splitting and trimming return views into
 * the caller's buffer, which must outlive them.
 */
#include "poe2/utf8_text.hpp"

#include <cstdint>

namespace zv {

namespace {

struct Decoded {
    char32_t code_point; // valid only when `valid`
    std::size_t length;  // bytes taken; for an ill-formed part its maximal length
    bool valid;
};

// Needs `i < s.size()`, since the lead byte is read unchecked. Later bytes are bounds-checked, so
// a sequence cut off by the end comes back invalid.
Decoded decode_at(std::string_view s, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    std::uint8_t lead = byte(i);
    if (lead < 0x80)
        return {lead, 1, true};

    std::size_t need = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    char32_t cp = 0;
    // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF. Both end in
    // the last branch with stray continuation bytes, as one bad byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        // Only the second byte has a narrower range: E0 and F0 raise the floor against overlong
        // forms, ED keeps out surrogates, and F4 stops at U+10FFFF.
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {0, 1, false};
    }

    std::size_t taken = 1;
    for (std::size_t k = 0; k < need; ++k) {
        if (i + taken >= s.size())
            return {0, taken, false};
        std::uint8_t b = byte(i + taken);
        std::uint8_t lo = k == 0 ? low : 0x80;
        std::uint8_t hi = k == 0 ? high : 0xBF;
        // The offending byte is not counted, so it is decoded next as a lead: E2 82 41 gives an
        // invalid part of length 2, then a plain 0x41.
        if (b < lo || b > hi)
            return {0, taken, false};
        // Each step appends six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        ++taken;
    }
    return {cp, taken, true};
}

bool is_unicode_whitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

// Ill-formed bytes count as ordinary text here; the callers hand in cleaned text.
bool whitespace_at(std::string_view s, std::size_t i, std::size_t& length)
{
    Decoded d = decode_at(s, i);
    length = d.length;
    return d.valid && is_unicode_whitespace(d.code_point);
}

} // namespace

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        Decoded d = decode_at(bytes, i);
        if (d.valid)
            out.append(bytes.substr(i, d.length));
        else
            out += "\xEF\xBF\xBD";
        i += d.length;
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        Decoded d = decode_at(bytes, i);
        if (!d.valid)
            return false;
        i += d.length;
    }
    return true;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    std::size_t start = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        if (whitespace_at(text, i, length)) {
            // False for leading or adjacent white space, which is how empty pieces are dropped.
            if (i > start)
                pieces.push_back(text.substr(start, i - start));
            start = i + length;
        }
        i += length;
    }
    if (text.size() > start)
        pieces.push_back(text.substr(start));
    return pieces;
}

std::string_view trim_unicode_whitespace(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t i = 0;
    bool seen_text = false;
    while (i < text.size()) {
        std::size_t length = 0;
        bool space = whitespace_at(text, i, length);
        if (!space) {
            if (!seen_text)
                begin = i;
            seen_text = true;
            // Moves only past text, so inner white space stays and trailing white space is left
            // out.
            end = i + length;
        }
        i += length;
    }
    if (!seen_text)
        return text.substr(text.size());
    return text.substr(begin, end - begin);
}

} // namespace zv
