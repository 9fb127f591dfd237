#include "boj/ramec/message_arena.hpp"

#include <algorithm>

namespace zv {
namespace {

constexpr std::size_t kChunkBytes = 256 * 1024;
// Above this the chunks go at the end of the turn: one crafted turn must not
// pin its worst case for the rest of the run.
constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;

} // namespace

std::span<std::uint8_t> MessageArena::allocate(std::size_t size)
{
    if (size == 0)
        return {};
    for (; m_current < m_chunks.size(); ++m_current) {
        Chunk& c = m_chunks[m_current];
        if (c.size - c.used >= size) {
            std::span<std::uint8_t> out(c.data.get() + c.used, size);
            c.used += size;
            return out;
        }
    }
    Chunk& fresh = m_chunks.emplace_back();
    fresh.size = std::max(size, kChunkBytes);
    fresh.data = std::make_unique_for_overwrite<std::uint8_t[]>(fresh.size);
    fresh.used = size;
    m_current = m_chunks.size() - 1;
    return {fresh.data.get(), size};
}

std::span<const std::uint8_t> MessageArena::copy(std::span<const std::uint8_t> bytes)
{
    std::span<std::uint8_t> out = allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

void MessageArena::reset()
{
    std::size_t kept = 0;
    std::size_t n = 0;
    for (Chunk& c : m_chunks) {
        c.used = 0;
        kept += c.size;
        if (kept > kKeptBytes && n > 0)
            break;
        ++n;
    }
    m_chunks.resize(n);
    m_current = 0;
}

} // namespace zv
