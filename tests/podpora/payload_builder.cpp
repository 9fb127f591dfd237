/*
 * Encodes test payloads by appending to one byte vector; the builder's methods return the builder
 * itself, so calls chain in wire order. Multi-byte fields are split by shifts rather than copied
 * from memory, which keeps the output the same on any host. The signed and float writers pass
 * their bit patterns to the unsigned ones, and framing shares the varint encoder.
 */
#include "podpora/payload_builder.hpp"

#include <bit>
#include <stdexcept>

namespace zv::test {

std::vector<std::uint8_t> encode_varint(std::uint64_t value)
{
    std::vector<std::uint8_t> out;
    // Testing after the push gives 0 its single 00 byte. 300 becomes AC 02: the low seven bits 2C
    // with the continuation bit, then 2.
    do {
        std::uint8_t b = value & 0x7F;
        value >>= 7;
        if (value != 0)
            b |= 0x80;
        out.push_back(b);
    } while (value != 0);
    return out;
}

std::vector<std::uint8_t> frame_game_message(std::uint16_t code, std::span<const std::uint8_t> payload)
{
    // The declared length exceeds the payload by 6: three payload bytes with code 0x0102 give 09
    // 01 02, then the payload.
    std::vector<std::uint8_t> out = encode_varint(payload.size() + 6);
    out.push_back(static_cast<std::uint8_t>(code >> 8));
    out.push_back(static_cast<std::uint8_t>(code & 0xFF));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

PayloadBuilder& PayloadBuilder::varint(std::uint64_t value)
{
    const auto encoded = encode_varint(value);
    m_bytes.insert(m_bytes.end(), encoded.begin(), encoded.end());
    return *this;
}

// Pads with zero groups to reach the width: 5 in width 3 becomes 85 80 00. Bits left over after
// the last group, as with 300 in width 1, raise an exception, by which time the groups have
// already been appended.
PayloadBuilder& PayloadBuilder::varint_wide(std::uint64_t value, std::size_t width)
{
    if (width < 1 || width > 10)
        throw std::invalid_argument("varint width must be 1..10");
    for (std::size_t i = 0; i < width; ++i) {
        std::uint8_t b = value & 0x7F;
        value >>= 7;
        if (i + 1 < width)
            b |= 0x80;
        m_bytes.push_back(b);
    }
    if (value)
        throw std::invalid_argument("value does not fit the varint width");
    return *this;
}

PayloadBuilder& PayloadBuilder::u16be(std::uint16_t value)
{
    m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    m_bytes.push_back(static_cast<std::uint8_t>(value));
    return *this;
}

PayloadBuilder& PayloadBuilder::u8(std::uint8_t value)
{
    m_bytes.push_back(value);
    return *this;
}

PayloadBuilder& PayloadBuilder::u16le(std::uint16_t value)
{
    for (int k = 0; k < 2; ++k)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    return *this;
}

PayloadBuilder& PayloadBuilder::u32le(std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    return *this;
}

PayloadBuilder& PayloadBuilder::u64le(std::uint64_t value)
{
    for (int k = 0; k < 8; ++k)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    return *this;
}

PayloadBuilder& PayloadBuilder::i64le(std::int64_t value) { return u64le(static_cast<std::uint64_t>(value)); }

// 1.0f has the bits 3F800000 and is written as 00 00 80 3F.
PayloadBuilder& PayloadBuilder::f32le(float value) { return u32le(std::bit_cast<std::uint32_t>(value)); }

PayloadBuilder& PayloadBuilder::bytes(std::initializer_list<std::uint8_t> values)
{
    m_bytes.insert(m_bytes.end(), values.begin(), values.end());
    return *this;
}

PayloadBuilder& PayloadBuilder::bytes(std::span<const std::uint8_t> values)
{
    m_bytes.insert(m_bytes.end(), values.begin(), values.end());
    return *this;
}

PayloadBuilder& PayloadBuilder::text(std::string_view value)
{
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
}

// The single length byte limits the text to 255 bytes; an empty text gives just 00.
PayloadBuilder& PayloadBuilder::short_string(std::string_view value)
{
    m_bytes.push_back(static_cast<std::uint8_t>(value.size()));
    return text(value);
}

PayloadBuilder& PayloadBuilder::zeros(std::size_t count)
{
    m_bytes.insert(m_bytes.end(), count, 0);
    return *this;
}

} // namespace zv::test
