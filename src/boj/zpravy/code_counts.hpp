#pragma once
// How many messages of each code the combat decoder saw. Counted for every
// message, so a flat table indexed by the code: a hashed count cost more than
// decoding most messages. It grows to the highest code seen (at most 64 Ki
// counters).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

class CodeCounts {
public:
    void add(std::uint16_t code)
    {
        if (code >= m_counts.size())
            m_counts.resize(std::size_t{code} + 1);
        if (m_counts[code]++ == 0)
            ++m_codes;
    }
    // 0 for a code never seen.
    std::uint64_t count(std::uint16_t code) const { return code < m_counts.size() ? m_counts[code] : 0; }
    // The number of codes seen at least once.
    std::size_t size() const { return m_codes; }
    bool empty() const { return m_codes == 0; }

private:
    std::vector<std::uint64_t> m_counts;
    std::size_t m_codes = 0;
};

} // namespace zv
