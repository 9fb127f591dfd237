/*
 * Turns raw payload bytes into integers, floats and short strings, checking the remaining length
 * before touching a byte. The free functions work at an explicit offset and keep no state. The
 * cursor methods build on them or on has(), and move the shared position only once a value has
 * been obtained, so a caller can try another reading after a failure.
 */
#include "boj/zpravy/payload_reader.hpp"

#include "spolecne/desitkove.hpp"
#include "spolecne/unicode.hpp"

#include <bit>
#include <cstring>

namespace zv {

std::optional<std::uint64_t> read_varint(Payload payload, std::size_t& pos)
{
    std::uint64_t value = 0;
    std::size_t i = pos;
    // Byte k supplies seven bits at position 7 * k, lowest group first: AC 02 gives 0x2C + (2 <<
    // 7) = 300. Nine bytes fill bits 0 to 62, which leaves one bit for the tenth. The walk uses i,
    // and pos is written only on success.
    for (unsigned k = 0; k < 10; ++k, ++i) {
        if (i >= payload.size())
            return std::nullopt;
        const std::uint8_t b = payload[i];
        if (k == 9) {
            if (b & 0x80)
                return std::nullopt;
            value |= static_cast<std::uint64_t>(b & 0x01) << 63;
        } else {
            value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * k);
        }
        if (!(b & 0x80)) {
            pos = i + 1;
            return value;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<std::string, std::size_t>> read_short_string(Payload payload, std::size_t pos)
{
    if (pos >= payload.size())
        return std::nullopt;
    const std::size_t len = payload[pos];
    // The check above proved pos < size, so this subtraction cannot wrap.
    if (len == 0 || len > payload.size() - pos - 1)
        return std::nullopt;
    const auto bytes = payload.subspan(pos + 1, len);
    const auto scalars = decode_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!scalars)
        return std::nullopt;
    for (char32_t c : *scalars) {
        // Refuses the control characters below 0x20 except line feed, then DEL and the range 0x80
        // to 0x9F.
        if ((c < 0x20 && c != 0x0A) || (c >= 0x7F && c <= 0x9F))
            return std::nullopt;
    }
    return std::pair{std::string(bytes.begin(), bytes.end()), pos + 1 + len};
}

U16Text parse_u16_text(std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return {std::string(text), std::nullopt};
    U16Text out{std::string(text.substr(0, colon)), std::nullopt};
    if (auto server = parse_decimal(text.substr(colon + 1), 65535))
        out.server = static_cast<std::uint16_t>(*server);
    return out;
}

namespace {

template <typename T>
std::optional<T> le_at(Payload payload, std::size_t pos)
{
    // Comparing by subtraction after the first test avoids pos + sizeof(T), which could wrap for a
    // huge offset.
    if (pos > payload.size() || payload.size() - pos < sizeof(T))
        return std::nullopt;
    T value = 0;
    // Assembling byte by byte makes the result independent of host byte order and alignment: 34 12
    // reads as 0x1234.
    for (std::size_t k = 0; k < sizeof(T); ++k)
        value |= static_cast<T>(static_cast<T>(payload[pos + k]) << (8 * k));
    return value;
}

} // namespace

std::optional<std::uint16_t> u16_at(Payload payload, std::size_t pos) { return le_at<std::uint16_t>(payload, pos); }
std::optional<std::uint32_t> u32_at(Payload payload, std::size_t pos) { return le_at<std::uint32_t>(payload, pos); }
std::optional<std::uint64_t> u64_at(Payload payload, std::size_t pos) { return le_at<std::uint64_t>(payload, pos); }

std::optional<float> f32_at(Payload payload, std::size_t pos)
{
    const auto bits = u32_at(payload, pos);
    if (!bits)
        return std::nullopt;
    // Every bit pattern is accepted, so the result may be NaN or infinite.
    return std::bit_cast<float>(*bits);
}

std::optional<std::uint8_t> PayloadCursor::read_u8()
{
    if (!has(1))
        return std::nullopt;
    return m_payload[m_pos++];
}

std::optional<std::uint8_t> PayloadCursor::peek_u8() const
{
    if (!has(1))
        return std::nullopt;
    return m_payload[m_pos];
}

std::optional<std::uint16_t> PayloadCursor::read_u16_le()
{
    auto v = u16_at(m_payload, m_pos);
    if (v)
        m_pos += 2;
    return v;
}

std::optional<std::uint32_t> PayloadCursor::read_u32_le()
{
    auto v = u32_at(m_payload, m_pos);
    if (v)
        m_pos += 4;
    return v;
}

std::optional<std::uint64_t> PayloadCursor::read_u64_le()
{
    auto v = u64_at(m_payload, m_pos);
    if (v)
        m_pos += 8;
    return v;
}

std::optional<std::int64_t> PayloadCursor::read_i64_le()
{
    auto v = read_u64_le();
    if (!v)
        return std::nullopt;
    // Reinterprets the same 64 bits as two's complement: eight FF bytes become -1.
    return static_cast<std::int64_t>(*v);
}

bool PayloadCursor::skip(std::size_t n)
{
    if (!has(n))
        return false;
    m_pos += n;
    return true;
}

} // namespace zv
