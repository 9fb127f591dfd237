/*
 * Turns bytes into Base64 text and back, three bytes against four symbols, through a 24-bit number
 * in both directions. The encoder indexes the alphabet; the decoder uses the reverse table built
 * from it at compile time, so the two cannot disagree.
 */
#include "spolecne/base64.hpp"

#include <array>

namespace zv {

namespace {

constexpr std::string_view k_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> decoding_table()
{
    std::array<int, 256> t{};
    // Zero is the value of "A", so symbols outside the alphabet need -1 to be told apart.
    for (auto& v : t)
        v = -1;
    for (std::size_t i = 0; i < k_alphabet.size(); ++i)
        t[static_cast<unsigned char>(k_alphabet[i])] = static_cast<int>(i);
    return t;
}

constexpr auto k_decoding = decoding_table();

} // namespace

std::string base64_encode(std::string_view bytes)
{
    std::string out;
    // Exact size, rounded up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 symbols.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to unsigned char stop bytes from 0x80 up being sign-extended over their
        // neighbours. "Man" gives 0x4D616E, cut into 19, 22, 5 and 46: "TWFu".
        std::uint32_t n = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16)
            | (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8)
            | std::uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        out += k_alphabet[(n >> 18) & 63];
        out += k_alphabet[(n >> 12) & 63];
        out += k_alphabet[(n >> 6) & 63];
        out += k_alphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One byte fills the first symbol and two bits of the second, the rest being zero: "M" gives
    // "TQ==". Two bytes need three symbols: "Ma" gives "TWE=".
    if (rest == 1) {
        std::uint32_t n = std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        out += k_alphabet[(n >> 18) & 63];
        out += k_alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n = (std::uint32_t(static_cast<unsigned char>(bytes[i])) << 16)
            | (std::uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8);
        out += k_alphabet[(n >> 18) & 63];
        out += k_alphabet[(n >> 12) & 63];
        out += k_alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

Result<std::string> base64_decode(std::string_view text)
{
    auto bad = [] { return Error::from_literal(ErrorKind::Parse, "not valid Base64"); };
    // Empty text passes and decodes to an empty string.
    if (text.size() % 4 != 0)
        return bad();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            if (c == '=') {
                // Padding only in the last group, only at its end.
                if (i + 4 != text.size() || k < 2)
                    return bad();
                // Zero bits hold the place, so the number below is put together the same way for
                // each group.
                v[k] = 0;
                ++padding;
                continue;
            }
            // A symbol after "=" is refused, as in "TQ=Q".
            if (padding > 0)
                return bad();
            v[k] = k_decoding[static_cast<unsigned char>(c)];
            if (v[k] < 0)
                return bad();
        }
        std::uint32_t n = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6)
            | std::uint32_t(v[3]);
        out += static_cast<char>((n >> 16) & 0xFF);
        // Each "=" drops one byte from the end: "TQ==" gives 0x4D0000 with padding 2, and only "M"
        // is written.
        if (padding < 2)
            out += static_cast<char>((n >> 8) & 0xFF);
        if (padding < 1)
            out += static_cast<char>(n & 0xFF);
    }
    return out;
}

} // namespace zv
