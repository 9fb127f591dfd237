#pragma once
// Decoder of one LZ4 block (no frame header) into a bounded buffer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zv {

// The number of bytes produced (possibly fewer than out.size()), or nothing when
// the block is broken: a match offset of 0 or one reaching before the start of the
// output, output beyond out.size(), or input ending inside a sequence. Input that
// ends right after a sequence's literals ends the block. Bytes of `out` past the
// produced count may be overwritten.
std::optional<std::size_t> decode_lz4_block(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

} // namespace zv
