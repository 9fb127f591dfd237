/*
 * Writes the bytes from fill_random as hex, two digits each with the high half first, so 0x3f
 * becomes "3f"; a failed fill returns its error instead of text.
 */
#include "platforma/nahodne.hpp"

#include <vector>

namespace zv::platforma {

Result<std::string> random_hex(std::size_t bytes)
{
    std::vector<unsigned char> buf(bytes);
    if (auto filled = fill_random(buf); !filled)
        return filled.error();
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char c : buf) {
        out.push_back(k_hex[c >> 4]);
        out.push_back(k_hex[c & 15]);
    }
    return out;
}

} // namespace zv::platforma
