/*
 * Turns catalog JSON texts into maps keyed by 32-bit id. Each public parser supplies only the
 * reader of one value; read_id_keyed walks the outer object with it, and parse_id_keyed turns an
 * error into an empty map. The pet, item and buff parsers also share read_named_record and differ
 * in the name of the third member and in the result type.
 */
#include "boj/katalogy/cteni_katalogu.hpp"

#include "boj/katalogy/json_kurzor.hpp"
#include "spolecne/desitkove.hpp"

#include <array>
#include <utility>

namespace zv {
namespace {

// read_value must consume exactly one value, because the next round expects the cursor to stand on
// a member name or on the end of the object. An error discards the entries gathered so far.
template <typename V, typename ReadValue>
Result<Catalog<V>> read_id_keyed(std::string_view text, ReadValue read_value)
{
    auto opened = JsonCursor::open(text);
    if (!opened)
        return opened.error();
    JsonCursor& cursor = opened.value();
    if (auto r = expect_json(cursor, JsonKind::BeginObject); !r)
        return r.error();
    Catalog<V> catalog;
    for (;;) {
        auto key = read_json_key(cursor);
        if (!key)
            return key.error();
        if (!key.value())
            break;
        // The value is checked even when its name is dropped: a wrong value
        // anywhere fails the whole text.
        auto value = read_value(cursor);
        if (!value)
            return value.error();
        // The last member with an id wins, even across spellings: "7" and "007" share one entry.
        if (auto id = parse_catalog_id(*key.value()))
            catalog.insert_or_assign(*id, std::move(value).value());
    }
    return catalog;
}

template <typename V, typename ReadValue>
Catalog<V> parse_id_keyed(std::string_view text, ReadValue read_value)
{
    auto parsed = read_id_keyed<V>(text, read_value);
    if (!parsed)
        return {};
    return std::move(parsed).value();
}

// The three members that every record of the pet, item and buff texts has:
// the required name, the optional icon and one more optional text.
struct NamedRecord {
    std::string nazev;
    std::optional<std::string> ikona;
    std::optional<std::string> extra;
};

// Members may come in any order. An optional one that is absent and one that is null both end as
// nullopt.
Result<NamedRecord> read_named_record(JsonCursor& cursor, std::string_view extra_name)
{
    if (auto r = expect_json(cursor, JsonKind::BeginObject); !r)
        return r.error();
    NamedRecord record;
    // The positions here are the field numbers tested below. The marks must outlive the loop,
    // since they reveal a repeated member.
    const std::array<std::string_view, 3> fields{"nazev", "ikona", extra_name};
    std::array<bool, 3> seen{};
    for (;;) {
        auto next = next_json_field(cursor, fields, seen);
        if (!next)
            return next.error();
        if (!next.value())
            break;
        const std::size_t field = *next.value();
        if (field == 0) {
            auto text = read_json_string(cursor);
            if (!text)
                return text.error();
            record.nazev = std::move(text).value();
        } else {
            auto text = read_optional_json_string(cursor);
            if (!text)
                return text.error();
            (field == 1 ? record.ikona : record.extra) = std::move(text).value();
        }
    }
    // Tests presence, not content: an empty name passes, while null has already failed in
    // read_json_string.
    if (!seen[0])
        return Error::from_literal(ErrorKind::Parse, "missing field nazev");
    return record;
}

} // namespace

std::optional<std::uint32_t> parse_catalog_id(std::string_view name)
{
    // The bound makes the cast lossless: "4294967296" gives nullopt instead of wrapping to 0.
    auto value = parse_decimal(name, 0xFFFF'FFFFu);
    if (!value)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

Catalog<std::string> parse_name_catalog(std::string_view text)
{
    return parse_id_keyed<std::string>(text, read_json_string);
}

Catalog<PetKatalog> parse_pet_catalog(std::string_view text)
{
    return parse_id_keyed<PetKatalog>(text, [](JsonCursor& cursor) -> Result<PetKatalog> {
        auto r = read_named_record(cursor, "rod");
        if (!r)
            return r.error();
        NamedRecord& n = r.value();
        // Filled by position, so the order must follow the members of PetKatalog.
        return PetKatalog{std::move(n.nazev), std::move(n.ikona), std::move(n.extra)};
    });
}

Catalog<Predmet> parse_item_catalog(std::string_view text)
{
    return parse_id_keyed<Predmet>(text, [](JsonCursor& cursor) -> Result<Predmet> {
        auto r = read_named_record(cursor, "skupina");
        if (!r)
            return r.error();
        NamedRecord& n = r.value();
        return Predmet{std::move(n.nazev), std::move(n.ikona), std::move(n.extra)};
    });
}

Catalog<BuffKatalog> parse_buff_catalog(std::string_view text)
{
    return parse_id_keyed<BuffKatalog>(text, [](JsonCursor& cursor) -> Result<BuffKatalog> {
        auto r = read_named_record(cursor, "druh");
        if (!r)
            return r.error();
        NamedRecord& n = r.value();
        return BuffKatalog{std::move(n.nazev), std::move(n.ikona), std::move(n.extra)};
    });
}

Catalog<std::vector<std::uint32_t>> parse_summon_pet_table(std::string_view text)
{
    return parse_id_keyed<std::vector<std::uint32_t>>(text, read_json_u32_list);
}

Catalog<std::uint32_t> parse_pet_item_table(std::string_view text)
{
    // A value above 32 bits fails the whole text, whereas a key above 32 bits only drops its
    // member.
    return parse_id_keyed<std::uint32_t>(text, read_json_u32);
}

} // namespace zv
