#pragma once
// Builds game payloads byte by byte: varints and little-endian fields.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zv::test {

class PayloadBuilder {
public:
    PayloadBuilder& u8(std::uint8_t v);
    PayloadBuilder& u16le(std::uint16_t v);
    PayloadBuilder& u16be(std::uint16_t v);
    PayloadBuilder& u32le(std::uint32_t v);
    PayloadBuilder& u64le(std::uint64_t v);
    PayloadBuilder& i64le(std::int64_t v);
    PayloadBuilder& f32le(float v);
    // Unsigned LEB128, as short as possible.
    PayloadBuilder& varint(std::uint64_t v);
    // LEB128 padded with continuation groups to exactly `width` bytes (1..10).
    PayloadBuilder& varint_wide(std::uint64_t v, std::size_t width);
    PayloadBuilder& bytes(std::span<const std::uint8_t> b);
    PayloadBuilder& text(std::string_view s);
    // A length byte and the text (the game's short strings).
    PayloadBuilder& short_string(std::string_view s);
    PayloadBuilder& zeros(std::size_t n);

    const std::vector<std::uint8_t>& view() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

std::vector<std::uint8_t> varint_bytes(std::uint64_t v);

} // namespace zv::test
