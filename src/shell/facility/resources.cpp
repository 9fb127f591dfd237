#include "shell/facility/registry.hpp"

#include <array>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 1> k_resources = {{{"close"}}};

// Store handles are shared by every window and stay open; closing one is a no-op.
class ResourcesFacility final : public Facility {
public:
    std::string_view name() const override { return "resources"; }
    std::span<const CommandEntry> commands() const override { return k_resources; }
    void call(Call, Reply reply) override { reply(ok_null()); }
};

} // namespace

std::unique_ptr<Facility> make_resources_facility(Host&)
{
    return std::make_unique<ResourcesFacility>();
}

} // namespace zv::facility
