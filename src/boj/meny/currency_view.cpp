/*
 * Sums the stored objects into one row per currency, joining the currency table with the object
 * map. Each row starts at zero and is added even when no object matches, so the view keeps its
 * full set of rows in table order. The known flag is copied, which lets a reader tell a real zero
 * from an inventory not seen yet.
 */
#include "boj/meny/currency_view.hpp"

#include "boj/meny/currency_table.hpp"

#include <algorithm>
#include <limits>

namespace zv {

MenyStav build_currency_view(const CurrencyPart& currencies)
{
    MenyStav view;
    view.znamo = currencies.znamo;
    for (const CurrencyKind& kind : currency_table()) {
        CurrencyRow row{std::string(kind.klic), std::string(kind.nazev), "/ikony-men/" + std::string(kind.icon_file), 0,
                        kind.volitelne};
        for (const auto& [serial, object] : currencies.objects) {
            if (object.flag != 1 && object.flag != 2)
                continue;
            if (std::find(kind.item_ids.begin(), kind.item_ids.end(), object.item_id) == kind.item_ids.end())
                continue;
            // Amounts from the saved file are not bounded like the wire's; a sum stops at the top.
            const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - row.pocet;
            // Adding no more than the remaining room holds the sum at the largest 64-bit value
            // instead of letting it wrap to a small one.
            row.pocet += std::min(room, object.amount);
        }
        view.polozky.push_back(std::move(row));
    }
    return view;
}

} // namespace zv
