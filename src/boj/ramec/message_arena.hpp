#pragma once
// Storage for the bytes of one turn's messages that do not lie in the packet:
// expanded containers and frames finished in a flow's buffer. Chunks stay put
// until the turn ends, so views into them hold; they are reused turn after
// turn, so a turn allocates nothing once the arena has grown.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zv {

class MessageArena {
public:
    // `size` bytes, not zero-filled, valid until reset().
    std::span<std::uint8_t> allocate(std::size_t size);
    std::span<const std::uint8_t> copy(std::span<const std::uint8_t> bytes);
    // Every view into the arena becomes invalid.
    void reset();
    bool in_use() const { return m_current != 0 || (!m_chunks.empty() && m_chunks[0].used != 0); }

private:
    struct Chunk {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Chunk> m_chunks;
    std::size_t m_current = 0;
};

} // namespace zv
