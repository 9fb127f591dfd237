/*
 * Saves the currency objects as JSON text and restores them at a later start. Writing sorts the
 * objects, builds the text and replaces the file atomically. Reading goes from file to text, to a
 * JSON tree, to a SavedCurrencies record, and gives nothing if any of these steps fails.
 * Installing the record into the live state is a separate step, so a bad file never touches that
 * state.
 */
#include "boj/meny/meny_inventar.hpp"

#include "spolecne/atomicky_zapis.hpp"
#include "spolecne/cteni_souboru.hpp"
#include "spolecne/json_zapis.hpp"
#include "spolecne/ulozeny_zaznam.hpp"

#include <algorithm>
#include <array>

namespace zv {

namespace {

// Reads the array of four-number entries. The first bad entry fails the whole list, so a partly
// read inventory is never returned.
Result<std::vector<SavedCurrencyObject>> read_objects(const JsonNode& n)
{
    if (n.kind != JsonNode::Kind::Array)
        return detail::type_error(n, "a sequence");
    std::vector<SavedCurrencyObject> out;
    out.reserve(n.items.size());
    for (const JsonNode& item : n.items) {
        if (item.kind != JsonNode::Kind::Array || item.items.size() != 4)
            return Error::from_literal(ErrorKind::Parse, "a currency object is an array of four numbers");
        // The positions must match the order that currency_inventory_text writes: serial, item id,
        // amount, flag. Each number is read at its field's own width, so a flag of 300 does not
        // fit u8 and is an error.
        auto serial = detail::read_unsigned<std::uint64_t>(item.items[0], "u64");
        auto id = detail::read_unsigned<std::uint32_t>(item.items[1], "u32");
        auto amount = detail::read_unsigned<std::uint64_t>(item.items[2], "u64");
        auto flag = detail::read_unsigned<std::uint8_t>(item.items[3], "u8");
        if (!serial)
            return serial.error();
        if (!id)
            return id.error();
        if (!amount)
            return amount.error();
        if (!flag)
            return flag.error();
        out.push_back({serial.value(), id.value(), amount.value(), flag.value()});
    }
    return out;
}

} // namespace

template <>
const StoredShape<SavedCurrencies>& stored_shape<SavedCurrencies>()
{
    // Both fields are optional; their defaults in the struct are an unknown inventory and no
    // objects. The order here matches the array form, with znamo first.
    static constexpr std::array<StoredField<SavedCurrencies>, 2> fields{{
        stored_field<&SavedCurrencies::znamo, read_stored_bool>("znamo", Need::Optional),
        stored_field<&SavedCurrencies::objekty, read_objects>("objekty", Need::Optional),
    }};
    static constexpr StoredShape<SavedCurrencies> shape{fields, 0};
    return shape;
}

std::filesystem::path currency_file_beside(const std::filesystem::path& history_file)
{
    return history_file.parent_path() / kCurrencyFileName;
}

std::string currency_inventory_text(const CurrencyPart& currencies)
{
    std::vector<SavedCurrencyObject> objects;
    objects.reserve(currencies.objects.size());
    for (const auto& [serial, o] : currencies.objects)
        objects.push_back({serial, o.item_id, o.amount, o.flag});
    // The map has no fixed order, so sorting makes equal contents give equal text. Serial is the
    // first member compared and is unique in the map, so it alone decides the order.
    std::sort(objects.begin(), objects.end());

    JsonWriter w;
    w.begin_object().member("znamo", currencies.znamo).key("objekty").begin_array();
    for (const SavedCurrencyObject& o : objects)
        w.begin_array().value(o.serial).value(o.item_id).value(o.amount).value(o.flag).end_array();
    w.end_array().end_object();
    return w.take();
}

Result<void> save_currency_inventory(const std::filesystem::path& path, const CurrencyPart& currencies)
{
    return write_file_atomically(path, currency_inventory_text(currencies));
}

std::optional<SavedCurrencies> parse_currency_inventory(std::string_view text)
{
    // The tree parser would skip a byte-order mark; the file format has none.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    // The second argument limits how deeply the parser follows nested values.
    auto tree = parse_json_tree(text, 128);
    if (!tree)
        return std::nullopt;
    auto saved = read_stored_record<SavedCurrencies>(tree.value());
    if (!saved)
        return std::nullopt;
    return std::move(saved).value();
}

std::optional<SavedCurrencies> load_currency_inventory(const std::filesystem::path& path)
{
    auto text = read_whole_file(path);
    if (!text)
        return std::nullopt;
    return parse_currency_inventory(*text);
}

void install_currency_inventory(CurrencyPart& currencies, const SavedCurrencies& saved)
{
    // Objects already held must go first, or serials absent from the file would survive beside the
    // loaded ones.
    currencies.objects.clear();
    // CurrencyObject starts with the amount and SavedCurrencyObject has the item id before it, so
    // the two are swapped here. Going through put_currency_object applies the size bound to loaded
    // objects too.
    for (const SavedCurrencyObject& o : saved.objekty)
        put_currency_object(currencies, o.serial, {o.amount, o.item_id, o.flag});
    currencies.znamo = saved.znamo;
    currencies.view_changed = true;
}

} // namespace zv
