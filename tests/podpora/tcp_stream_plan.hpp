#pragma once
// A byte stream cut into TCP segments, then disturbed the way passive capture
// sees it: reordered, duplicated, overlapping, lost. Deterministic per seed.

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace zv::test {

struct PlannedSegment {
    std::uint32_t sequence = 0;
    std::vector<std::uint8_t> bytes;
};

// Cuts `stream` into segments of `min_size`..`max_size` bytes from `start_sequence`.
std::vector<PlannedSegment> cut_into_segments(std::span<const std::uint8_t> stream, std::uint32_t start_sequence,
    std::size_t min_size, std::size_t max_size, std::mt19937& rng);

// Moves each segment at most `window` places away from where it was.
void reorder_nearby(std::vector<PlannedSegment>& segments, std::size_t window, std::mt19937& rng);

// Adds `count` retransmissions: whole copies, and copies that overlap two neighbours.
void add_retransmissions(std::vector<PlannedSegment>& segments, std::size_t count, std::mt19937& rng);

// Removes the segment at `index`; returns it.
PlannedSegment drop_segment(std::vector<PlannedSegment>& segments, std::size_t index);

} // namespace zv::test
