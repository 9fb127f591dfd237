/*
 * Builds the capture error texts and turns arbitrary bytes into valid UTF-8.
 */
#include "boj/zachyt/capture_error_text.hpp"

namespace zv {

std::string capture_error_with_detail_text(std::string_view code, std::string_view detail)
{
    std::string text = "kod:";
    text += code;
    // Without a detail the bar is left out too: code "x" gives "kod:x", and with detail "y" it
    // gives "kod:x|y".
    if (!detail.empty()) {
        text += '|';
        text += detail;
    }
    return text;
}

std::string capture_io_error_text(const Error& error)
{
    return capture_error_with_detail_text(kod_interni, error.display());
}

std::string capture_lossy_utf8(std::string_view bytes)
{
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
        unsigned char lead = byte(i);
        // Stays 0 for a byte that cannot start a sequence: 0x80 to 0xC1 and 0xF5 to 0xFF.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // over-long
            if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // over-long
            if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        }
        // A bad sequence is replaced by one U+FFFD for its longest valid start.
        std::size_t taken = 1;
        bool valid = length != 0;
        if (valid) {
            for (std::size_t k = 1; k < length; ++k) {
                // A sequence cut off by the end of the input counts as bad.
                if (i + k >= bytes.size()) {
                    valid = false;
                    break;
                }
                unsigned char c = byte(i + k);
                // Only the second byte has a narrowed range; later ones take the full 0x80 to
                // 0xBF.
                unsigned char lo = k == 1 ? low : 0x80;
                unsigned char hi = k == 1 ? high : 0xBF;
                if (c < lo || c > hi) {
                    valid = false;
                    break;
                }
                // Counts the bytes accepted so far. For E2 82 41 it reaches 2, so one replacement
                // covers E2 82 and 41 is then read as "A".
                taken = k + 1;
            }
        }
        if (valid) {
            out.append(bytes.substr(i, length));
            i += length;
        } else {
            out += replacement;
            // At least 1, so the loop always moves on, and the byte that broke the sequence is
            // examined again as a possible start.
            i += taken;
        }
    }
    return out;
}

} // namespace zv
