#pragma once
#include "boj/meny/currency_part.hpp"
#include "boj/meny/meny_stav.hpp"

namespace zv {

// The nine rows; only objects with flag byte 1 or 2 count.
MenyStav build_currency_view(const CurrencyPart& currencies);

} // namespace zv
