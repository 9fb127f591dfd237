#pragma once
// Tables generated at build time from the Unicode data files (see
// cmake/unicode.cmake). Ranges are sorted, merged and inclusive; mappings are
// sorted by `from`.

#include <span>

namespace zv::unicode_tables {

struct CodeRange {
    char32_t first;
    char32_t last;
};

struct CaseMapping {
    char32_t from;
    char32_t to;
};

std::span<const CodeRange> white_space_ranges();
std::span<const CodeRange> alphabetic_ranges();
// General categories Nd, Nl and No.
std::span<const CodeRange> numeric_ranges();
// The simple lower-case mappings of UnicodeData.txt.
std::span<const CaseMapping> lower_case_mappings();

} // namespace zv::unicode_tables
