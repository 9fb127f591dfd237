// The pages make no images of their own (the tray icon is the program's).

#include "shell/facility/registry.hpp"

#include <array>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 5> k_image = {{
    {"from_bytes", Support::NotSupported}, {"from_path", Support::NotSupported}, {"new", Support::NotSupported},
    {"rgba", Support::NotSupported}, {"size", Support::NotSupported},
}};

} // namespace

std::unique_ptr<Facility> make_image_facility(Host&)
{
    return make_table_only_facility("image", k_image);
}

} // namespace zv::facility
