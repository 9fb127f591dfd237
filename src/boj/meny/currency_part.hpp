#pragma once
// The currency part of the meter state: the inventory objects of the
// currency items, keyed by serial. The stage only sets the flag; the tick
// takes it, builds the view, writes meny-inventar.json and publishes.

#include <cstdint>
#include <unordered_map>

namespace zv {

struct CurrencyObject {
    std::uint64_t amount = 0;
    std::uint32_t item_id = 0;
    std::uint8_t flag = 0;

    bool operator==(const CurrencyObject&) const = default;
};

// A real inventory holds a few dozen currency objects; the bound only stops
// a stream of decoys from growing the map without end.
inline constexpr std::size_t kMaxCurrencyObjects = 10'000;

struct CurrencyPart {
    std::unordered_map<std::uint64_t, CurrencyObject> objects;
    // Message time of the last full inventory; 0 in a new state.
    std::uint64_t last_full_inventory_ms = 0;
    bool znamo = false;
    bool view_changed = false;
    // meny-inventar.json could not be written: written again at the next
    // tick, without sending the unchanged view again.
    bool file_retry = false;
};

// For the tick: whether the flag was set; clears it.
bool take_currency_view_changed(CurrencyPart& currencies);

// Puts (or replaces) one object; a new serial into a full map empties the
// map first. Answers whether the map changed.
bool put_currency_object(CurrencyPart& currencies, std::uint64_t serial, const CurrencyObject& object);

} // namespace zv
