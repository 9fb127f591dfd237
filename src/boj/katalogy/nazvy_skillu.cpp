/*
 * Reduces an id to one lookup key by its size, then reads the name and icon tables with that key.
 * The name and the icon are found independently, so either can be missing alone. Results are new
 * strings that do not depend on the tables.
 */
#include "boj/katalogy/nazvy_skillu.hpp"

#include "boj/katalogy/pristup.hpp"

#include <string_view>

namespace zv {
namespace {

// Shown without name or icon whatever the catalogs hold.
constexpr std::uint32_t unnamed_id = 11'340'028;

constexpr std::string_view icon_folder = "/ikony-skillu/";
constexpr std::string_view effect_suffix = " (efekt)";

const std::string* find(const Catalog<std::string>& catalog, std::uint32_t key)
{
    auto it = catalog.find(key);
    return it == catalog.end() ? nullptr : &it->second;
}

} // namespace

std::optional<std::uint32_t> skill_lookup_key(std::uint32_t id)
{
    // The largest form goes first, since it would pass the next test too. 1,234,567,890 becomes
    // 1,234 * 10,000 = 12,340,000.
    if (id >= 1'000'000'000)
        return id / 1'000'000 * 10'000;
    // 123,456,789 becomes 1,234,567.
    if (id >= 100'000'000)
        return id / 100;
    // The longer forms cannot yield this key: they give at most 9,999,999 or a multiple of 10,000.
    if (id == unnamed_id)
        return std::nullopt;
    return id;
}

SkillNameAndIcon skill_name_and_icon(std::uint32_t id, const SkillTables& tables)
{
    SkillNameAndIcon result;
    std::optional<std::uint32_t> key = skill_lookup_key(id);
    if (!key)
        return result;

    const std::string* name = find(tables.skill_names, *key);
    // Effect names are only a fallback; a skill name under the same key wins.
    if (!name)
        name = find(tables.effect_names, *key);
    if (name) {
        // Tests the original id, because the key no longer shows which form it came from.
        if (id >= 1'000'000'000) {
            std::string text;
            text.reserve(name->size() + effect_suffix.size());
            text.append(*name).append(effect_suffix);
            result.name = std::move(text);
        } else {
            result.name = *name;
        }
    }

    if (const std::string* file = find(tables.skill_icons, *key)) {
        std::string path;
        path.reserve(icon_folder.size() + file->size());
        path.append(icon_folder).append(*file);
        result.icon = std::move(path);
    }
    return result;
}

SkillNameAndIcon skill_name_and_icon(std::uint32_t id)
{
    return skill_name_and_icon(id, SkillTables{load_skill_name_table(), load_effect_name_table(), load_skill_icon_table()});
}

} // namespace zv
