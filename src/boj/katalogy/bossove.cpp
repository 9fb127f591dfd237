/*
 * Resolves a template id to a name by probing the NPC-name catalog, at the exact id or also at
 * lower ids of the same block. The overloads without a catalog argument pass in the table from
 * load_npc_name_table and add no rules of their own.
 */
#include "boj/katalogy/bossove.hpp"

#include "boj/katalogy/pristup.hpp"

namespace zv {
namespace {

constexpr std::uint32_t block_size = 100'000;
constexpr std::uint32_t variant_step = 10'000;

std::optional<std::string_view> exact(std::uint32_t id, const Catalog<std::string>& npc_names)
{
    auto it = npc_names.find(id);
    if (it == npc_names.end())
        return std::nullopt;
    return std::string_view(it->second);
}

} // namespace

std::optional<std::string_view> boss_name_in_template_group(std::uint32_t template_id,
                                                            const Catalog<std::string>& npc_names)
{
    // Starting at 0 lets an exact entry win over lower ones. For 1,234,567 the probes end at
    // 1,204,567, because 1,194,567 already lies in block 11 instead of 12.
    for (std::uint32_t c = 0; c <= 9; ++c) {
        std::uint32_t offset = c * variant_step;
        // Keeps the unsigned subtraction from wrapping: 5,000 is tried only as itself.
        if (template_id < offset)
            continue;
        std::uint32_t candidate = template_id - offset;
        if (candidate / block_size != template_id / block_size)
            continue;
        if (auto name = exact(candidate, npc_names))
            return name;
    }
    return std::nullopt;
}

std::optional<std::string_view> boss_name_for_template(std::uint32_t template_id, bool group,
                                                       const Catalog<std::string>& npc_names)
{
    return group ? boss_name_in_template_group(template_id, npc_names) : exact(template_id, npc_names);
}

std::optional<std::string_view> boss_name_in_template_group(std::uint32_t template_id)
{
    return boss_name_in_template_group(template_id, load_npc_name_table());
}

std::optional<std::string_view> boss_name_for_template(std::uint32_t template_id, bool group)
{
    return boss_name_for_template(template_id, group, load_npc_name_table());
}

} // namespace zv
