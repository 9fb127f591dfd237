#pragma once
// One finished fight. The decoders rename and complete queued records; the
// remaining members belong to the fight summary.

#include <cstdint>
#include <string>

namespace zv {

struct Zaznam {
    std::uint64_t cas_ms = 0;
    std::string boss;
    std::uint32_t sablona = 0;
    bool zabit = false;
    std::uint64_t max_hp = 0;
    std::string druh;
};

} // namespace zv
