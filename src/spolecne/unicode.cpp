/*
 * Decodes and encodes UTF-8 by hand and answers character questions by binary search in sorted
 * tables. `next_code_point` is the shared step: it validates one sequence and moves the index, by
 * a single byte on failure, so loops over a text always progress. Its callers differ in how they
 * treat bad bytes: `decode_utf8` gives up, trimming stops there, and `to_lower` copies them
 * through.
 */
#include "spolecne/unicode.hpp"

#include "spolecne/unicode_tabulky.hpp"

#include <algorithm>
#include <span>
#include <vector>

namespace zv {

namespace {

// Finds the first range starting after c; only the one before it can hold c. With ranges 9–13 and
// 32–32, c = 20 lands on the second, and 20 > 13 rules out the first.
bool in_ranges(std::span<const unicode_tables::CodeRange> ranges, char32_t c)
{
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
        [](char32_t v, const unicode_tables::CodeRange& r) { return v < r.first; });
    return it != ranges.begin() && c <= std::prev(it)->last;
}

// A code point without an entry in the table maps to itself.
char32_t simple_lower(char32_t c)
{
    auto map = unicode_tables::lower_case_mappings();
    auto it = std::lower_bound(map.begin(), map.end(), c,
        [](const unicode_tables::CaseMapping& m, char32_t v) { return m.from < v; });
    return it != map.end() && it->from == c ? it->to : c;
}

// One code point starting at `s[i]`; advances `i`. nullopt for an invalid sequence (i moves by one).
std::optional<char32_t> next_code_point(std::string_view s, std::size_t& i)
{
    unsigned char b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    char32_t cp;
    char32_t min;
    // The lead byte gives the length and the first payload bits; `min` is the smallest value that
    // needs that length.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return std::nullopt;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the text
    // is not read past.
    if (i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        return std::nullopt;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Catches what the bit patterns let through: C0 80 decodes to 0, below its `min` of 0x80, and
    // ED A0 80 decodes to the surrogate 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return std::nullopt;
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

} // namespace

bool is_white_space(char32_t c) { return in_ranges(unicode_tables::white_space_ranges(), c); }
bool is_alphabetic(char32_t c) { return in_ranges(unicode_tables::alphabetic_ranges(), c); }
bool is_numeric(char32_t c) { return in_ranges(unicode_tables::numeric_ranges(), c); }

std::optional<std::u32string> decode_utf8(std::string_view utf8)
{
    std::u32string out;
    // The byte count is an upper bound on the number of code points, so the string need not grow.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        auto cp = next_code_point(utf8, i);
        if (!cp)
            return std::nullopt;
        out.push_back(*cp);
    }
    return out;
}

// Expects a valid code point, as surrogates and values above U+10FFFF are not checked for here.
// U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string_view trim_white_space(std::string_view utf8)
{
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        // Decoding moves a copy of the index, so `begin` stays put when the code point is not
        // white space.
        std::size_t next = begin;
        auto cp = next_code_point(utf8, next);
        if (!cp || !is_white_space(*cp))
            break;
        begin = next;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80 && end - start < 4)
            --start;
        std::size_t next = start;
        auto cp = next_code_point(utf8, next);
        // `next != end` rejects a decode that stops short of the end, as when a stray continuation
        // byte follows a complete character.
        if (!cp || next != end || !is_white_space(*cp))
            break;
        // `end` moves only to the start of a whole white-space code point, so the cut does not
        // split a character.
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

std::string to_lower(std::string_view utf8)
{
    // Decode once, keeping invalid bytes in place, so the sigma rule can look around.
    struct Unit {
        bool valid;
        char32_t cp;
        char byte;
    };
    std::vector<Unit> units;
    units.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Remembers the position before decoding moves `i`, so the offending byte can be stored.
        std::size_t at = i;
        auto cp = next_code_point(utf8, i);
        if (cp)
            units.push_back({true, *cp, 0});
        else
            units.push_back({false, 0, utf8[at]});
    }

    auto cased_letter = [](char32_t c) { return is_alphabetic(c); };
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t k = 0; k < units.size(); ++k) {
        const Unit& u = units[k];
        if (!u.valid) {
            out.push_back(u.byte);
            continue;
        }
        // This mapping yields two code points, which the one-to-one table cannot express.
        if (u.cp == 0x0130) {
            out += "i\xCC\x87";
            continue;
        }
        if (u.cp == 0x03A3) {
            // Final sigma: a letter before it and none directly after it.
            bool before = k > 0 && units[k - 1].valid && cased_letter(units[k - 1].cp);
            bool after = k + 1 < units.size() && units[k + 1].valid && cased_letter(units[k + 1].cp);
            // Only direct neighbours count, and an invalid byte is no letter. In "ΟΣ" the sigma
            // becomes U+03C2; alone or before a letter it becomes U+03C3.
            append_utf8(out, before && !after ? char32_t{0x03C2} : char32_t{0x03C3});
            continue;
        }
        append_utf8(out, simple_lower(u.cp));
    }
    return out;
}

} // namespace zv
