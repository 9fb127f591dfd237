#include "podpora/payload_builder.hpp"

#include <cstring>
#include <stdexcept>

namespace zv::test {

PayloadBuilder& PayloadBuilder::u8(std::uint8_t v)
{
    m_bytes.push_back(v);
    return *this;
}

PayloadBuilder& PayloadBuilder::u16le(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }

PayloadBuilder& PayloadBuilder::u16be(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }

PayloadBuilder& PayloadBuilder::u32le(std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        u8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

PayloadBuilder& PayloadBuilder::u64le(std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        u8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
}

PayloadBuilder& PayloadBuilder::i64le(std::int64_t v) { return u64le(static_cast<std::uint64_t>(v)); }

PayloadBuilder& PayloadBuilder::f32le(float v)
{
    std::uint32_t raw;
    std::memcpy(&raw, &v, 4);
    return u32le(raw);
}

PayloadBuilder& PayloadBuilder::varint(std::uint64_t v)
{
    do {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (v)
            b |= 0x80;
        u8(b);
    } while (v);
    return *this;
}

PayloadBuilder& PayloadBuilder::varint_wide(std::uint64_t v, std::size_t width)
{
    if (width < 1 || width > 10)
        throw std::invalid_argument("varint width must be 1..10");
    for (std::size_t i = 0; i < width; ++i) {
        std::uint8_t b = v & 0x7F;
        v >>= 7;
        if (i + 1 < width)
            b |= 0x80;
        u8(b);
    }
    if (v)
        throw std::invalid_argument("value does not fit the varint width");
    return *this;
}

PayloadBuilder& PayloadBuilder::bytes(std::span<const std::uint8_t> b)
{
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
}

PayloadBuilder& PayloadBuilder::text(std::string_view s)
{
    m_bytes.insert(m_bytes.end(), s.begin(), s.end());
    return *this;
}

PayloadBuilder& PayloadBuilder::short_string(std::string_view s)
{
    if (s.size() > 255)
        throw std::invalid_argument("short string longer than 255 bytes");
    return u8(static_cast<std::uint8_t>(s.size())).text(s);
}

PayloadBuilder& PayloadBuilder::zeros(std::size_t n)
{
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
}

std::vector<std::uint8_t> varint_bytes(std::uint64_t v) { return PayloadBuilder().varint(v).take(); }

} // namespace zv::test
