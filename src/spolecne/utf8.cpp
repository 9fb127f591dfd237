/*
 * Walks byte strings one code point at a time through `decode_at`, which reports a value, a length
 * and whether the bytes were valid. Each caller advances by that length, which is at least 1, so
 * the loops end on any input. The splitting and trimming functions return views into their
 * argument, so the text must outlive the result. The UTF-16 check stands apart and works on code
 * units directly.
 */
#include "spolecne/utf8.hpp"

#include <cstdint>

namespace zv {

namespace {

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1; // bytes taken, at least 1
    bool valid = false;
};

// `at` must be less than the size, since the first byte is read unchecked. On failure the length
// covers only the bytes that could still begin a valid sequence, so E2 82 41 gives an invalid
// length of 2 and the 41 is decoded next as "A".
CodePoint decode_at(std::string_view s, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    std::uint8_t b0 = byte(at);
    if (b0 < 0x80)
        return {b0, 1, true};

    std::size_t need;
    // Allowed range of the next byte. Narrowing it for the second byte rejects overlong forms (E0,
    // F0), surrogates (ED) and values above U+10FFFF (F4) without a check on the finished value.
    std::uint8_t lo = 0x80, hi = 0xBF;
    char32_t value;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        else if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        else if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return {0xFFFD, 1, false};
    }

    std::size_t taken = 1;
    for (std::size_t k = 0; k < need; ++k) {
        if (at + taken >= s.size())
            return {0xFFFD, taken, false};
        std::uint8_t b = byte(at + taken);
        if (b < lo || b > hi)
            return {0xFFFD, taken, false};
        // Only the second byte has a special range; later ones take the full 80 to BF.
        lo = 0x80;
        hi = 0xBF;
        value = (value << 6) | (b & 0x3F);
        ++taken;
    }
    return {value, taken, true};
}

} // namespace

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    // Only a starting size: one invalid byte grows to the three bytes of U+FFFD.
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        CodePoint cp = decode_at(bytes, at);
        if (cp.valid)
            out.append(bytes.substr(at, cp.length));
        else
            out.append("\xEF\xBF\xBD");
        at += cp.length;
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        CodePoint cp = decode_at(bytes, at);
        if (!cp.valid)
            return false;
        at += cp.length;
    }
    return true;
}

bool is_unicode_whitespace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

std::vector<std::string_view> split_unicode_whitespace(std::string_view text)
{
    std::vector<std::string_view> words;
    // Start of the current word, or npos between words. For "ab  c" it goes 0, npos, 4.
    std::size_t start = std::string_view::npos;
    for (std::size_t at = 0; at < text.size();) {
        CodePoint cp = decode_at(text, at);
        bool space = cp.valid && is_unicode_whitespace(cp.value);
        if (space && start != std::string_view::npos) {
            words.push_back(text.substr(start, at - start));
            start = std::string_view::npos;
        } else if (!space && start == std::string_view::npos) {
            start = at;
        }
        at += cp.length;
    }
    // A word that runs to the end of the text has no space after it to close it.
    if (start != std::string_view::npos)
        words.push_back(text.substr(start));
    return words;
}

std::string_view trim_unicode_whitespace(std::string_view text)
{
    // The size serves as "nothing found yet", since a real start is always smaller.
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        CodePoint cp = decode_at(text, at);
        if (!(cp.valid && is_unicode_whitespace(cp.value))) {
            if (first == text.size())
                first = at;
            // Moved on at every non-space, so inner spaces stay: " a b " gives first 1 and end 4,
            // which is "a b".
            end = at + cp.length;
        }
        at += cp.length;
    }
    if (first == text.size())
        return text.substr(0, 0);
    return text.substr(first, end - first);
}

std::size_t utf16_length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size();) {
        CodePoint cp = decode_at(text, at);
        // Code points from U+10000 up need a surrogate pair.
        units += (cp.valid && cp.value >= 0x10000) ? 2 : 1;
        at += cp.length;
    }
    return units;
}

bool is_valid_utf16(std::u16string_view units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t u = units[i];
        // A low surrogate met here has no partner, because the low half of a good pair is skipped
        // below.
        if (u >= 0xDC00 && u <= 0xDFFF)
            return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace zv
