/*
 * Decodes UTF-8 bytes into code points in one pass, and a single malformed sequence rejects the
 * whole input. Empty input gives an empty string, not none.
 */
#include "boj/zpravy/unicode_classes.hpp"

namespace zv {

std::optional<std::u32string> decode_utf8(std::span<const std::uint8_t> bytes)
{
    std::u32string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b0 = bytes[i];
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = 0;
        // Smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        } else {
            // A stray continuation byte or a lead byte from F8 up.
            return std::nullopt;
        }
        if (bytes.size() - i < len)
            return std::nullopt;
        for (std::size_t k = 1; k < len; ++k) {
            const std::uint8_t b = bytes[i + k];
            if ((b & 0xC0) != 0x80)
                return std::nullopt;
            // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return std::nullopt;
        out.push_back(cp);
        i += len;
    }
    return out;
}

} // namespace zv
