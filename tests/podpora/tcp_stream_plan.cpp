/*
 * Cuts a byte stream into sequence-numbered segments and disturbs the list in place. Cutting comes
 * first; reordering, retransmission and dropping then work on its result in whatever order a test
 * calls them. The random steps draw from the caller's generator, so the same seed repeats a plan
 * only if the calls also come in the same order.
 */
#include "podpora/tcp_stream_plan.hpp"

#include <algorithm>

namespace zv::test {

std::vector<PlannedSegment> cut_into_segments(std::span<const std::uint8_t> stream, std::uint32_t start_sequence,
    std::size_t min_size, std::size_t max_size, std::mt19937& rng)
{
    std::vector<PlannedSegment> out;
    // `min_size` must not exceed `max_size`, and a drawn size of 0 would add an empty segment
    // without advancing. The last segment may be shorter than `min_size`.
    std::uniform_int_distribution<std::size_t> size(min_size, max_size);
    std::size_t at = 0;
    while (at < stream.size()) {
        const std::size_t n = std::min(size(rng), stream.size() - at);
        // Sequence numbers wrap modulo 2^32 as in TCP: a start of 0xFFFFFFF0 and an offset of 32
        // give 0x10.
        out.push_back(PlannedSegment{start_sequence + static_cast<std::uint32_t>(at),
            std::vector<std::uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(at),
                stream.begin() + static_cast<std::ptrdiff_t>(at + n))});
        at += n;
    }
    return out;
}

void reorder_nearby(std::vector<PlannedSegment>& segments, std::size_t window, std::mt19937& rng)
{
    // Shuffling within blocks bounds how far any segment moves, so the reassembler's
    // store limits are never what decides the outcome.
    for (std::size_t at = 0; at < segments.size(); at += window + 1) {
        // A block holds `window` + 1 segments, so a window of 3 shuffles groups of 4 and nothing
        // moves more than 3 places; a window of 0 moves nothing.
        const std::size_t end = std::min(segments.size(), at + window + 1);
        std::shuffle(segments.begin() + static_cast<std::ptrdiff_t>(at), segments.begin() + static_cast<std::ptrdiff_t>(end), rng);
    }
}

void add_retransmissions(std::vector<PlannedSegment>& segments, std::size_t count, std::mt19937& rng)
{
    if (segments.empty())
        return;
    for (std::size_t k = 0; k < count; ++k) {
        // The range is taken anew each round, so earlier copies can be picked and copied again.
        std::uniform_int_distribution<std::size_t> pick(0, segments.size() - 1);
        const std::size_t i = pick(rng);
        PlannedSegment copy = segments[i];
        // Every other copy straddles into the following segment, when there is one in sequence.
        if (k % 2 == 1) {
            // The follower is found by sequence number because the list may already be out of
            // order.
            const auto next = std::find_if(segments.begin(), segments.end(), [&](const PlannedSegment& s) {
                return s.sequence == copy.sequence + static_cast<std::uint32_t>(copy.bytes.size());
            });
            if (next != segments.end() && copy.bytes.size() > 1) {
                // With 10 bytes at 100 and 6 bytes at 110, the copy starts at 105 and holds 5 + 3
                // = 8 bytes, ending inside the second segment.
                const std::size_t cut = copy.bytes.size() / 2;
                PlannedSegment straddle;
                straddle.sequence = copy.sequence + static_cast<std::uint32_t>(cut);
                straddle.bytes.assign(copy.bytes.begin() + static_cast<std::ptrdiff_t>(cut), copy.bytes.end());
                straddle.bytes.insert(straddle.bytes.end(), next->bytes.begin(),
                    next->bytes.begin() + static_cast<std::ptrdiff_t>(next->bytes.size() / 2));
                copy = std::move(straddle);
            }
        }
        // The upper bound is inclusive so that a copy can land at the very end; it can also land
        // ahead of its original.
        std::uniform_int_distribution<std::size_t> where(0, segments.size());
        segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(where(rng)), std::move(copy));
    }
}

PlannedSegment drop_segment(std::vector<PlannedSegment>& segments, std::size_t index)
{
    // `at` throws on a bad index before anything is erased, so the list stays as it was.
    PlannedSegment s = std::move(segments.at(index));
    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(index));
    return s;
}

} // namespace zv::test
