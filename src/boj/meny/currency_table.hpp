#pragma once
// The nine currencies of the view and the game items that count toward each.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zv {

struct CurrencyKind {
    std::string_view klic;
    std::string_view nazev;
    std::string_view icon_file;
    bool volitelne;
    std::span<const std::uint32_t> item_ids;
};

// In view order.
std::span<const CurrencyKind> currency_table();

// Whether the item id is one of the 21 currency items.
bool is_currency_item(std::uint32_t item_id);

} // namespace zv
