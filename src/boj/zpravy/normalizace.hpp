#pragma once
// Id normalisations shared by the decoders and the tallies.

#include <cstdint>

namespace zv {

// Ids above 1,000,000 carry a server part; only the low 14 bits identify the entity.
constexpr std::uint64_t normalize_entity_id(std::uint64_t id)
{
    return id <= 1'000'000 ? id : ((id & 0x3FFF) | 0x4000);
}

// Groups skill variants under their base skill for skill lists and names.
constexpr std::uint32_t normalize_skill_id(std::uint32_t id)
{
    if (id == 11'340'028 || (id >= 1'000'000 && id <= 9'999'999))
        return id;
    if (id >= 100'000'000 && id <= 999'999'999)
        return id / 100 * 100;
    return id / 10'000 * 10'000;
}

} // namespace zv
