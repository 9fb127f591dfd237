#pragma once
// The state of the Path of Exile 2 log follower, registered once as `poe2`.

#include "spolecne/zamek.hpp"

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace zv {

struct Poe2Follow {
    std::filesystem::path path;
    // The follower thread holds its own reference and stops at its next round once set.
    std::shared_ptr<std::atomic<bool>> stop;
};

struct Poe2Watch {
    Locked<std::optional<Poe2Follow>> follow;
};

} // namespace zv
