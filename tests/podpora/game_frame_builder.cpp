/*
 * Builds frames from the inside out: lz4_compress makes a block, container_payload puts a size
 * before it, and game_frame adds length and code. Containers nest by passing finished frames as
 * the inner bytes of another. Lz4BlockWriter assembles a block sequence by sequence and doesn't
 * check that it decodes, so tests can make broken blocks as well as valid ones.
 */
#include "podpora/game_frame_builder.hpp"

#include "podpora/payload_builder.hpp"

#include <lz4.h>

#include <stdexcept>

namespace zv::test {

Bytes game_frame(std::uint16_t code, std::span<const std::uint8_t> payload, FrameOptions options)
{
    // The length isn't the count of bytes behind it: a 4-byte payload without a marker gives 10,
    // while code and payload take 6.
    const std::uint64_t length = payload.size() + 6 + (options.marker ? 1 : 0);
    PayloadBuilder b;
    if (options.length_width)
        b.varint_wide(length, options.length_width);
    else
        b.varint(length);
    if (options.marker)
        b.u8(*options.marker);
    b.u16be(code).bytes(payload);
    return b.take();
}

// The time is little-endian, unlike the code in front of it.
Bytes time_sync_frame(std::int64_t server_ms) { return game_frame(54, PayloadBuilder().i64le(server_ms).view()); }

Bytes lz4_compress(std::span<const std::uint8_t> data)
{
    // Room for the worst case, since incompressible data grows; the result is cut to its real size
    // below.
    Bytes out(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(data.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data()), reinterpret_cast<char*>(out.data()),
        static_cast<int>(data.size()), static_cast<int>(out.size()));
    if (n <= 0)
        throw std::runtime_error("LZ4_compress_default failed");
    out.resize(static_cast<std::size_t>(n));
    return out;
}

Bytes container_payload(std::span<const std::uint8_t> inner, std::optional<std::uint32_t> declared_size)
{
    // A declared size that differs from the inner bytes is written as given, for tests of a lying
    // header.
    return PayloadBuilder()
        .u32le(declared_size.value_or(static_cast<std::uint32_t>(inner.size())))
        .bytes(lz4_compress(inner))
        .take();
}

Bytes container_frame(std::span<const std::uint8_t> inner, std::optional<std::uint32_t> declared_size)
{
    return game_frame(0xFFFF, container_payload(inner, declared_size));
}

Bytes container_frame_with_block(std::uint32_t declared_size, std::span<const std::uint8_t> block)
{
    return game_frame(0xFFFF, PayloadBuilder().u32le(declared_size).bytes(block).view());
}

// Writes 255 for as long as it fits, then one closing byte below 255, even if that is 0: 300
// becomes 255, 45 and 255 becomes 255, 0. A decoder reads on until that smaller byte.
void Lz4BlockWriter::length_extension(std::size_t rest)
{
    while (rest >= 255) {
        m_block.push_back(255);
        rest -= 255;
    }
    m_block.push_back(static_cast<std::uint8_t>(rest));
}

Lz4BlockWriter& Lz4BlockWriter::sequence(std::span<const std::uint8_t> literals, std::uint16_t offset, std::size_t match_length)
{
    // The format stores the length less 4, so a smaller one would wrap around in the subtraction
    // below.
    if (match_length < 4)
        throw std::invalid_argument("an LZ4 match is at least 4 bytes");
    const std::size_t lit = literals.size();
    const std::size_t match = match_length - 4;
    // High half: literal count; low half: match length less 4. A 15 in either says that extension
    // bytes follow: 2 literals and a match of 30 give 0x2F, then 11 after the offset.
    m_block.push_back(static_cast<std::uint8_t>(((lit < 15 ? lit : 15) << 4) | (match < 15 ? match : 15)));
    if (lit >= 15)
        length_extension(lit - 15);
    m_block.insert(m_block.end(), literals.begin(), literals.end());
    // Low byte first. An offset of zero or one reaching before the output is written unchanged.
    m_block.push_back(static_cast<std::uint8_t>(offset));
    m_block.push_back(static_cast<std::uint8_t>(offset >> 8));
    if (match >= 15)
        length_extension(match - 15);
    return *this;
}

Lz4BlockWriter& Lz4BlockWriter::last(std::span<const std::uint8_t> literals)
{
    const std::size_t lit = literals.size();
    // No offset follows, as the end of the block ends the sequence. Empty literals leave a single
    // zero byte.
    m_block.push_back(static_cast<std::uint8_t>((lit < 15 ? lit : 15) << 4));
    if (lit >= 15)
        length_extension(lit - 15);
    m_block.insert(m_block.end(), literals.begin(), literals.end());
    return *this;
}

Lz4BlockWriter& Lz4BlockWriter::raw(std::span<const std::uint8_t> bytes)
{
    m_block.insert(m_block.end(), bytes.begin(), bytes.end());
    return *this;
}

// Copies before returning, so the parts may be views of temporaries made in the call.
Bytes concat(std::initializer_list<std::span<const std::uint8_t>> parts)
{
    Bytes out;
    for (auto p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace zv::test
