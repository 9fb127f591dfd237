#pragma once
// Bounds-checked reading of game payloads. Malformed payloads are ordinary
// input here, so every read answers an optional and a failed read leaves the
// position where it was.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zv {

using Payload = std::span<const std::uint8_t>;

// Unsigned LEB128 of at most 10 bytes; of the 10th byte only bit 0 counts (bit 63).
std::optional<std::uint64_t> read_varint(Payload payload, std::size_t& pos);

// A length byte L (1..255) followed by L bytes of printable UTF-8 (line feed allowed).
std::optional<std::pair<std::string, std::size_t>> read_short_string(Payload payload, std::size_t pos);

struct U16Text {
    std::string name;
    std::optional<std::uint16_t> server;
};

// "Name:123" -> {"Name", 123}; the part after the first ':' must be a plain
// decimal u16 with at most one leading '+', else the server stays absent.
U16Text parse_u16_text(std::string_view text);

// Little-endian fields at a fixed offset; none when they do not fit.
std::optional<std::uint16_t> u16_at(Payload payload, std::size_t pos);
std::optional<std::uint32_t> u32_at(Payload payload, std::size_t pos);
std::optional<std::uint64_t> u64_at(Payload payload, std::size_t pos);
std::optional<float> f32_at(Payload payload, std::size_t pos);

// Sequential reading over one payload.
class PayloadCursor {
public:
    explicit PayloadCursor(Payload payload, std::size_t pos = 0) : m_payload(payload), m_pos(pos) {}

    Payload payload() const { return m_payload; }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_pos < m_payload.size() ? m_payload.size() - m_pos : 0; }
    bool has(std::size_t n) const { return remaining() >= n; }

    std::optional<std::uint64_t> read_varint() { return zv::read_varint(m_payload, m_pos); }
    std::optional<std::uint8_t> read_u8();
    std::optional<std::uint8_t> peek_u8() const;
    std::optional<std::uint16_t> read_u16_le();
    std::optional<std::uint32_t> read_u32_le();
    std::optional<std::uint64_t> read_u64_le();
    std::optional<std::int64_t> read_i64_le();
    bool skip(std::size_t n);

private:
    Payload m_payload;
    std::size_t m_pos;
};

inline std::optional<std::uint64_t> read_varint_at(PayloadCursor& cursor) { return cursor.read_varint(); }

} // namespace zv
