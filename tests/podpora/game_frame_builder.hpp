#pragma once
// Game frames as they stand in the stream: varint length, optional marker byte,
// big-endian code, payload; time-sync frames; LZ4 containers; hand-made LZ4 blocks.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zv::test {

using Bytes = std::vector<std::uint8_t>;

struct FrameOptions {
    std::optional<std::uint8_t> marker; // 0xF0..0xFE to include one
    std::size_t length_width = 0;       // 0: shortest varint; else padded to this many bytes
};

// L = payload + 6 (+1 with a marker).
Bytes game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, FrameOptions options = {});
Bytes time_sync_frame(std::int64_t server_ms);

// A container frame (code 0xFFFF) holding `inner` compressed with liblz4.
// `declared_size` replaces the true size in the header when given.
Bytes container_frame(std::span<const std::uint8_t> inner, std::optional<std::uint32_t> declared_size = std::nullopt);
// The payload of a container: size and block.
Bytes container_payload(std::span<const std::uint8_t> inner, std::optional<std::uint32_t> declared_size = std::nullopt);
// A container whose payload is the given block as it is.
Bytes container_frame_with_block(std::uint32_t declared_size, std::span<const std::uint8_t> block);

Bytes lz4_compress(std::span<const std::uint8_t> data);

// Hand-made LZ4 sequences, for blocks liblz4 would never write.
class Lz4BlockWriter {
public:
    // Literals, then a match of `match_length` (>= 4) at `offset`.
    Lz4BlockWriter& sequence(std::span<const std::uint8_t> literals, std::uint16_t offset, std::size_t match_length);
    // The last sequence: literals only.
    Lz4BlockWriter& last(std::span<const std::uint8_t> literals);
    Lz4BlockWriter& raw(std::span<const std::uint8_t> bytes);
    const Bytes& block() const { return m_block; }

private:
    void length_extension(std::size_t rest);
    Bytes m_block;
};

Bytes concat(std::initializer_list<std::span<const std::uint8_t>> parts);

} // namespace zv::test
