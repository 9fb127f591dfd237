/*
 * Rebuilds a world snapshot from its stored JSON text. Each record type has a table that ties
 * member names to fields, value readers and a required or optional mark, and the shared record
 * reader works through these tables from the snapshot down into its nested lists.
 * parse_world_snapshot first builds a JSON tree, then reads the record, then normalizes it, so a
 * caller gets either a snapshot within the tracker's limits or nothing. Normalization can also be
 * run by itself on a snapshot that is already in memory.
 */
#include "boj/svet/svet_cteni.hpp"

#include "boj/svet/boss_sightings.hpp"
#include "boj/svet/world_tracker.hpp"
#include "spolecne/ulozeny_zaznam.hpp"

#include <algorithm>
#include <array>
#include <set>

namespace zv {

namespace {

constexpr auto R = Need::Required;
constexpr auto O = Need::Optional;

Result<std::uint8_t> read_u8(const JsonNode& n) { return detail::read_unsigned<std::uint8_t>(n, "u8"); }

// One element that is not a valid number fails the whole list instead of being skipped; an empty
// array gives an empty list.
Result<std::vector<std::uint64_t>> read_u64_list(const JsonNode& n)
{
    if (n.kind != JsonNode::Kind::Array)
        return detail::type_error(n, "a sequence");
    std::vector<std::uint64_t> out;
    for (const JsonNode& item : n.items) {
        auto v = read_stored_u64(item);
        if (!v)
            return v.error();
        out.push_back(v.value());
    }
    return out;
}

// Fails as a whole on the first bad element, so the positions of notice parameters never shift.
Result<std::vector<std::string>> read_string_list(const JsonNode& n)
{
    if (n.kind != JsonNode::Kind::Array)
        return detail::type_error(n, "a sequence");
    std::vector<std::string> out;
    for (const JsonNode& item : n.items) {
        auto v = read_stored_string(item);
        if (!v)
            return v.error();
        out.push_back(std::move(v).value());
    }
    return out;
}

// Inserting into the set reports false for a key seen before, and that element is erased. The
// survivors keep their relative order: keys 3, 5, 3 leave the first 3 and the 5.
template <typename T, typename Key>
void keep_first_per_key(std::vector<T>& list, Key key)
{
    std::set<decltype(key(list.front()))> seen;
    std::erase_if(list, [&](const T& item) { return !seen.insert(key(item)).second; });
}

// Cuts from the end, so whatever has to survive must already stand at the front.
template <typename T>
void cap(std::vector<T>& list, std::size_t limit)
{
    if (list.size() > limit)
        list.resize(limit);
}

} // namespace

template <>
const StoredShape<AbyssEvent>& stored_shape<AbyssEvent>()
{
    static constexpr std::array<StoredField<AbyssEvent>, 6> fields{{
        stored_field<&AbyssEvent::id, read_stored_u32>("id", R),
        stored_field<&AbyssEvent::faze, read_u8>("faze", R),
        stored_field<&AbyssEvent::pod, read_u8>("pod", R),
        stored_field<&AbyssEvent::od_ms, read_stored_u64>("od_ms", R),
        stored_field<&AbyssEvent::do_ms, read_stored_u64>("do_ms", R),
        stored_field<&AbyssEvent::prijato_ms, read_stored_u64>("prijato_ms", R),
    }};
    // The second value is how many members the array form must hold at least; here that is the
    // full table.
    static constexpr StoredShape<AbyssEvent> shape{fields, fields.size()};
    return shape;
}

template <>
const StoredShape<Jadro>& stored_shape<Jadro>()
{
    static constexpr std::array<StoredField<Jadro>, 2> fields{{
        stored_field<&Jadro::id, read_stored_u32>("id", R),
        stored_field<&Jadro::vlastnik, read_u8>("vlastnik", R),
    }};
    static constexpr StoredShape<Jadro> shape{fields, fields.size()};
    return shape;
}

template <>
const StoredShape<Oznameni>& stored_shape<Oznameni>()
{
    static constexpr std::array<StoredField<Oznameni>, 9> fields{{
        stored_field<&Oznameni::cas_ms, read_stored_u64>("cas_ms", R),
        stored_field<&Oznameni::sablona, read_stored_u32>("sablona", R),
        stored_field<&Oznameni::typ, read_stored_string>("typ", R),
        stored_optional_field<&Oznameni::druh, read_stored_u32>("druh", O),
        stored_optional_field<&Oznameni::nazev, read_stored_string>("nazev", O),
        stored_optional_field<&Oznameni::frakce, read_stored_string>("frakce", O),
        stored_optional_field<&Oznameni::hrac, read_stored_string>("hrac", O),
        stored_optional_field<&Oznameni::server, read_stored_u16>("server", O),
        stored_field<&Oznameni::parametry, read_string_list>("parametry", R),
    }};
    // The object form may leave out the optional members, but the array form still needs all nine
    // positions, because a value there is known only by its place.
    static constexpr StoredShape<Oznameni> shape{fields, fields.size()};
    return shape;
}

// Stands ahead of the Odmena table, which reads a list of these records: a template specialization
// must be declared before the first use that would instantiate it.
template <>
const StoredShape<PolozkaOdmeny>& stored_shape<PolozkaOdmeny>()
{
    static constexpr std::array<StoredField<PolozkaOdmeny>, 3> fields{{
        stored_field<&PolozkaOdmeny::id, read_stored_u32>("id", R),
        stored_field<&PolozkaOdmeny::pocet, read_stored_u32>("pocet", R),
        stored_optional_field<&PolozkaOdmeny::nazev, read_stored_string>("nazev", O),
    }};
    static constexpr StoredShape<PolozkaOdmeny> shape{fields, fields.size()};
    return shape;
}

template <>
const StoredShape<Odmena>& stored_shape<Odmena>()
{
    static constexpr std::array<StoredField<Odmena>, 4> fields{{
        stored_field<&Odmena::cas_ms, read_stored_u64>("cas_ms", R),
        stored_field<&Odmena::druh, read_stored_u32>("druh", R),
        stored_optional_field<&Odmena::nazev, read_stored_string>("nazev", O),
        stored_field<&Odmena::predmety, read_stored_list<PolozkaOdmeny>>("predmety", R),
    }};
    static constexpr StoredShape<Odmena> shape{fields, fields.size()};
    return shape;
}

template <>
const StoredShape<BossPozorovani>& stored_shape<BossPozorovani>()
{
    static constexpr std::array<StoredField<BossPozorovani>, 5> fields{{
        stored_field<&BossPozorovani::druh, read_stored_u32>("druh", R),
        stored_field<&BossPozorovani::nazev, read_stored_string>("nazev", R),
        stored_field<&BossPozorovani::zabit_ms, read_u64_list>("zabit_ms", R),
        stored_field<&BossPozorovani::objevil_ms, read_u64_list>("objevil_ms", O),
        stored_optional_field<&BossPozorovani::interval_ms, read_stored_u64>("interval_ms", O),
    }};
    // The array form may end after the kill times.
    static constexpr StoredShape<BossPozorovani> shape{fields, 3};
    return shape;
}

template <>
const StoredShape<ZpravaLegie>& stored_shape<ZpravaLegie>()
{
    static constexpr std::array<StoredField<ZpravaLegie>, 5> fields{{
        stored_optional_field<&ZpravaLegie::legie, read_stored_string>("legie", O),
        stored_optional_field<&ZpravaLegie::uvod, read_stored_string>("uvod", O),
        stored_field<&ZpravaLegie::zprava, read_stored_string>("zprava", R),
        stored_field<&ZpravaLegie::poprve_ms, read_stored_u64>("poprve_ms", R),
        stored_field<&ZpravaLegie::naposledy_ms, read_stored_u64>("naposledy_ms", R),
    }};
    static constexpr StoredShape<ZpravaLegie> shape{fields, fields.size()};
    return shape;
}

// Comes after the tables of the record types it lists, for the same reason of declaration order.
template <>
const StoredShape<SvetSnimek>& stored_shape<SvetSnimek>()
{
    static constexpr std::array<StoredField<SvetSnimek>, 9> fields{{
        stored_field<&SvetSnimek::eventy, read_stored_list<AbyssEvent>>("eventy", O),
        stored_field<&SvetSnimek::jadra, read_stored_list<Jadro>>("jadra", O),
        stored_field<&SvetSnimek::jadra_ms, read_stored_u64>("jadra_ms", O),
        stored_field<&SvetSnimek::oznameni, read_stored_list<Oznameni>>("oznameni", O),
        stored_field<&SvetSnimek::odmeny, read_stored_list<Odmena>>("odmeny", O),
        stored_field<&SvetSnimek::bossove, read_stored_list<BossPozorovani>>("bossove", O),
        stored_field<&SvetSnimek::legie, read_stored_list<ZpravaLegie>>("legie", O),
        stored_field<&SvetSnimek::posun_serveru_ms, read_stored_i64>("posun_serveru_ms", O),
        stored_field<&SvetSnimek::zmeneno_ms, read_stored_u64>("zmeneno_ms", O),
    }};
    // With every member optional and a minimum of 0, an empty object or array is accepted and
    // leaves the fields at their defaults.
    static constexpr StoredShape<SvetSnimek> shape{fields, 0};
    return shape;
}

std::optional<SvetSnimek> parse_world_snapshot(std::string_view text)
{
    // The tree parser would skip a byte-order mark; the file format has none.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::nullopt;
    auto tree = parse_json_tree(text, 128);
    if (!tree)
        return std::nullopt;
    auto snapshot = read_stored_record<SvetSnimek>(tree.value());
    // The reader's error is dropped here; the caller learns only that there is no snapshot.
    if (!snapshot)
        return std::nullopt;
    SvetSnimek out = std::move(snapshot).value();
    normalize_world_snapshot(out);
    return out;
}

// Duplicates go before the caps are applied, so that a repeated entry does not take a place that a
// distinct one further back could have filled.
void normalize_world_snapshot(SvetSnimek& s)
{
    if (!s.eventy.empty()) {
        keep_first_per_key(s.eventy, [](const AbyssEvent& e) { return e.id; });
        // Ids are unique by now, so this gives one fixed order, the same ascending order the
        // tracker keeps. Events have no cap.
        std::stable_sort(s.eventy.begin(), s.eventy.end(),
                         [](const AbyssEvent& a, const AbyssEvent& b) { return a.id < b.id; });
    }
    if (!s.jadra.empty())
        keep_first_per_key(s.jadra, [](const Jadro& j) { return j.id; });
    cap(s.jadra, kMaxCores);
    // Notices and rewards are cut but not searched for duplicates, since the tracker stores every
    // accepted one as its own entry.
    cap(s.oznameni, kMaxNotices);
    cap(s.odmeny, kMaxRewards);
    if (!s.legie.empty())
        keep_first_per_key(s.legie, [](const ZpravaLegie& l) { return l.zprava; });
    cap(s.legie, kMaxLegionMessages);
    if (!s.bossove.empty())
        keep_first_per_key(s.bossove, [](const BossPozorovani& b) { return b.druh; });
    for (BossPozorovani& b : s.bossove) {
        // The times are not sorted here, so the cut relies on the stored latest-first order: of
        // seven kill times the first five stay.
        cap(b.zabit_ms, kMaxBossTimes);
        cap(b.objevil_ms, kMaxBossTimes);
    }
    // Runs after the time lists are cut, and does the capping of the boss list itself, because
    // only the sorted order tells which entries are the latest.
    sort_boss_list(s.bossove);
    // Zero counts as plausible, so install_world_snapshot will then take it as the current offset
    // until a time message brings another.
    if (!is_plausible_server_offset(s.posun_serveru_ms))
        s.posun_serveru_ms = 0;
}

} // namespace zv
