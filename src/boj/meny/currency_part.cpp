/*
 * Stores currency objects by serial and reports whether the map really changed, so that the
 * inventory handler raises the view flag only when there is something new for the tick to take.
 */
#include "boj/meny/currency_part.hpp"

#include <utility>

namespace zv {

bool take_currency_view_changed(CurrencyPart& currencies) { return std::exchange(currencies.view_changed, false); }

bool put_currency_object(CurrencyPart& c, std::uint64_t serial, const CurrencyObject& object)
{
    auto it = c.objects.find(serial);
    if (it != c.objects.end()) {
        if (it->second == object)
            return false;
        it->second = object;
        return true;
    }
    // A known serial has already returned above, so replacing an object never empties a full map.
    if (c.objects.size() >= kMaxCurrencyObjects)
        c.objects.clear();
    c.objects.emplace(serial, object);
    return true;
}

} // namespace zv
