#pragma once
// meny-inventar.json beside the history file: the currency objects with the
// known flag, read at each start of the processing thread and written by the
// tick right after it builds the currency view.

#include "boj/meny/currency_part.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

inline constexpr const char* kCurrencyFileName = "meny-inventar.json";

struct SavedCurrencyObject {
    std::uint64_t serial = 0;
    std::uint32_t item_id = 0;
    std::uint64_t amount = 0;
    std::uint8_t flag = 0;

    auto operator<=>(const SavedCurrencyObject&) const = default;
};

struct SavedCurrencies {
    bool znamo = false;
    std::vector<SavedCurrencyObject> objekty;

    bool operator==(const SavedCurrencies&) const = default;
};

std::filesystem::path currency_file_beside(const std::filesystem::path& history_file);

// {"znamo":..,"objekty":[[serial,item,amount,flag],..]}, objects sorted.
std::string currency_inventory_text(const CurrencyPart& currencies);
Result<void> save_currency_inventory(const std::filesystem::path& path, const CurrencyPart& currencies);

// Object or [znamo, objekty] form; none when the text is not such a record.
std::optional<SavedCurrencies> parse_currency_inventory(std::string_view text);
std::optional<SavedCurrencies> load_currency_inventory(const std::filesystem::path& path);

// Replaces the objects (a later serial wins), sets `znamo` from the file and
// marks the view, so the first tick publishes it and writes the file back.
void install_currency_inventory(CurrencyPart& currencies, const SavedCurrencies& saved);

} // namespace zv
