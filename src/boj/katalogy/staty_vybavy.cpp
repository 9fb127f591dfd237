/*
 * Converts one worn item's raw numbers into display values. The level is split at the cap into
 * enhancement and breakthrough, and each soulbind stat becomes a row whose label and number format
 * come from a small table. A stat that the table lacks still gets a row, without a label and with
 * its value as a plain integer.
 */
#include "boj/katalogy/staty_vybavy.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <system_error>

namespace zv {
namespace {

constexpr std::uint8_t enhancement_cap = 15;

enum class ValueForm { Integer, Percent };

struct StatLabel {
    std::uint16_t id;
    std::string_view label;
    ValueForm form;
};

constexpr std::array<StatLabel, 6> stat_labels{{
    {28, "Damage Boost", ValueForm::Percent},
    {128, "Critical Hit", ValueForm::Integer},
    {199, "MP", ValueForm::Integer},
    {200, "Natural MP Regen", ValueForm::Integer},
    {282, "Combat Speed", ValueForm::Percent},
    {317, "Attack", ValueForm::Integer},
}};

// A linear search is enough for six entries. The pointer refers to the static table, so it stays
// valid after the return; null means the id has no label.
const StatLabel* label_of(std::uint16_t id)
{
    for (const StatLabel& l : stat_labels)
        if (l.id == id)
            return &l;
    return nullptr;
}

std::string integer_text(std::uint32_t value)
{
    return std::to_string(value);
}

// Percent values arrive in hundredths. Fixed notation with no precision gives
// the shortest digits that read back as the same double, never an exponent.
std::string percent_text(std::uint32_t value)
{
    std::array<char, 64> buf{};
    // For example, 1250 becomes 12.5 and prints as "12.5%", while 1000 prints as "10%" without
    // trailing zeros.
    double percent = static_cast<double>(value) / 100.0;
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), percent, std::chars_format::fixed);
    std::string text(buf.data(), ec == std::errc() ? end : buf.data());
    text.push_back('%');
    return text;
}

} // namespace

EquipmentItemView equipment_stat_text(std::uint8_t slot, std::uint32_t item_id, std::uint8_t level,
                                      std::span<const SoulbindStat> stats)
{
    EquipmentItemView view;
    view.slot = slot;
    view.predmet = item_id;
    view.uroven = level;
    view.vylepseni = std::min(level, enhancement_cap);
    // The test keeps the subtraction from going below zero and wrapping in eight bits. Level 18
    // gives enhancement 15 and breakthrough 3; level 12 gives 12 and 0.
    view.prekroceni = level >= enhancement_cap ? static_cast<std::uint8_t>(level - enhancement_cap) : 0;
    view.soulbind.reserve(stats.size());
    for (auto [id, value] : stats) {
        const StatLabel* label = label_of(id);
        SoulbindRow row;
        row.kod = id;
        if (label)
            row.nazev = std::string(label->label);
        // The null test must come first, since an unlabelled stat has no form to read.
        row.hodnota = label && label->form == ValueForm::Percent ? percent_text(value) : integer_text(value);
        view.soulbind.push_back(std::move(row));
    }
    return view;
}

} // namespace zv
