#pragma once
// Builds game payloads and frames byte by byte for tests and traffic
// generators: varints and little-endian fields.

#include "boj/ramec/game_message.hpp"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace zv::test {

// Unsigned LEB128, as short as possible.
std::vector<std::uint8_t> encode_varint(std::uint64_t value);

// One frame of the game stream: length varint (payload + 6), big-endian code, payload.
std::vector<std::uint8_t> frame_game_message(std::uint16_t code, std::span<const std::uint8_t> payload);

class PayloadBuilder {
public:
    PayloadBuilder& varint(std::uint64_t value);
    // LEB128 padded with continuation groups to exactly `width` bytes (1..10).
    PayloadBuilder& varint_wide(std::uint64_t value, std::size_t width);
    PayloadBuilder& u8(std::uint8_t value);
    PayloadBuilder& u16le(std::uint16_t value);
    PayloadBuilder& u16be(std::uint16_t value);
    PayloadBuilder& u32le(std::uint32_t value);
    PayloadBuilder& u64le(std::uint64_t value);
    PayloadBuilder& i64le(std::int64_t value);
    PayloadBuilder& f32le(float value);
    PayloadBuilder& bytes(std::initializer_list<std::uint8_t> values);
    PayloadBuilder& bytes(std::span<const std::uint8_t> values);
    PayloadBuilder& text(std::string_view value);         // the bytes only
    PayloadBuilder& short_string(std::string_view value); // a length byte, then the bytes
    PayloadBuilder& zeros(std::size_t count);

    std::size_t size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& view() const { return m_bytes; }
    const std::vector<std::uint8_t>& bytes_view() const { return m_bytes; }
    std::vector<std::uint8_t> build() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }
    GameMessage message(std::uint16_t code) const { return GameMessage{code, m_bytes}; }
    std::vector<std::uint8_t> frame(std::uint16_t code) const { return frame_game_message(code, m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace zv::test
