/*
 * Describes in constant tables how each part of a stored fight is read from a JSON tree. Each
 * stored_shape specialisation pairs a member and a typed reader with a key and marks it Required
 * or Optional. read_history_record starts at Zaznam, and the readers named in the tables lead on
 * to the nested records and lists, down to SkillRadek and TridaHrace. Keys and their order are
 * those zaznam_zapis.cpp writes, so a new member has to be added to the struct, the table and the
 * writer together.
 */
#include "boj/historie/zaznam_cteni.hpp"

#include "spolecne/ulozeny_zaznam.hpp"

#include <array>

namespace zv {

namespace {

// The need is separate from the member's type. Each std::optional member is O, but so are some
// plain ones, and those start out as 0, an empty list or, for druh, "boss".
constexpr auto R = Need::Required;
constexpr auto O = Need::Optional;

// Gives a table's own length, so the count in a shape follows by itself when a row is added.
// Shapes whose count stops before the end of the table pass a literal instead, which has to be
// kept right by hand. It is constexpr because the shapes are constants.
template <typename T>
constexpr std::size_t all_of(const T& fields)
{
    return fields.size();
}

} // namespace

// The member pointer and its reader are template arguments, so the pairing is fixed at compile
// time. Both statics outlive the call, which keeps the returned reference valid.
template <>
const StoredShape<TridaHrace>& stored_shape<TridaHrace>()
{
    // The array length is written out in each table and has to grow with it: a row more than the
    // number says does not compile.
    static constexpr std::array<StoredField<TridaHrace>, 3> fields{{
        stored_field<&TridaHrace::klic, read_stored_string>("klic", R),
        stored_field<&TridaHrace::nazev, read_stored_string>("nazev", R),
        stored_optional_field<&TridaHrace::ikona, read_stored_string>("ikona", O),
    }};
    static constexpr StoredShape<TridaHrace> shape{fields, all_of(fields)};
    return shape;
}

template <>
const StoredShape<SkillRadek>& stored_shape<SkillRadek>()
{
    // The reader has to fit the width of the member: zasahu is read as u32, poskozeni as u64. A
    // member whose type changes in zaznam.hpp needs another reader here.
    static constexpr std::array<StoredField<SkillRadek>, 7> fields{{
        stored_field<&SkillRadek::id, read_stored_u32>("id", R),
        stored_optional_field<&SkillRadek::nazev, read_stored_string>("nazev", O),
        stored_optional_field<&SkillRadek::ikona, read_stored_string>("ikona", O),
        stored_field<&SkillRadek::poskozeni, read_stored_u64>("poskozeni", R),
        stored_field<&SkillRadek::zasahu, read_stored_u32>("zasahu", R),
        stored_field<&SkillRadek::krit_pct, read_stored_f64>("krit_pct", R),
        stored_field<&SkillRadek::podil, read_stored_f64>("podil", R),
    }};
    static constexpr StoredShape<SkillRadek> shape{fields, all_of(fields)};
    return shape;
}

// The need of a list and the needs inside its rows are separate: zdroje_leceni is Optional for a
// player, yet both fields of a row in it are Required.
template <>
const StoredShape<ZdrojLeceni>& stored_shape<ZdrojLeceni>()
{
    static constexpr std::array<StoredField<ZdrojLeceni>, 2> fields{{
        stored_field<&ZdrojLeceni::nazev, read_stored_string>("nazev", R),
        stored_field<&ZdrojLeceni::leceni, read_stored_u64>("leceni", R),
    }};
    static constexpr StoredShape<ZdrojLeceni> shape{fields, all_of(fields)};
    return shape;
}

// The key pohlceno is Required here but Optional in HracZaznamu; needs belong to a table, not to a
// key name.
template <>
const StoredShape<PrijemceStitu>& stored_shape<PrijemceStitu>()
{
    static constexpr std::array<StoredField<PrijemceStitu>, 2> fields{{
        stored_field<&PrijemceStitu::nazev, read_stored_string>("nazev", R),
        stored_field<&PrijemceStitu::pohlceno, read_stored_u64>("pohlceno", R),
    }};
    static constexpr StoredShape<PrijemceStitu> shape{fields, all_of(fields)};
    return shape;
}

// An attacker may lack both name and template id, since only the numbers and the posledni flag are
// Required.
template <>
const StoredShape<UtocnikSmrti>& stored_shape<UtocnikSmrti>()
{
    static constexpr std::array<StoredField<UtocnikSmrti>, 6> fields{{
        stored_optional_field<&UtocnikSmrti::nazev, read_stored_string>("nazev", O),
        stored_optional_field<&UtocnikSmrti::sablona, read_stored_u32>("sablona", O),
        stored_field<&UtocnikSmrti::poskozeni, read_stored_u64>("poskozeni", R),
        stored_field<&UtocnikSmrti::zasahu, read_stored_u32>("zasahu", R),
        stored_field<&UtocnikSmrti::posledni, read_stored_bool>("posledni", R),
        stored_field<&UtocnikSmrti::pohlceno_stitem, read_stored_u64>("pohlceno_stitem", O),
    }};
    // Counts the rows up to posledni and stops before pohlceno_stitem, the Optional plain number
    // at the end. Being a literal, it does not move when rows are inserted or reordered.
    static constexpr StoredShape<UtocnikSmrti> shape{fields, 5};
    return shape;
}

// Stands after UtocnikSmrti because C++ wants an explicit specialisation declared before the first
// use that would instantiate it. The same holds for each record that nests another, so parts come
// first and Zaznam last.
template <>
const StoredShape<PosledniSmrt>& stored_shape<PosledniSmrt>()
{
    static constexpr std::array<StoredField<PosledniSmrt>, 6> fields{{
        stored_field<&PosledniSmrt::cas_ms, read_stored_u64>("cas_ms", R),
        stored_field<&PosledniSmrt::celkem, read_stored_u64>("celkem", R),
        stored_field<&PosledniSmrt::pohlceno_stitem, read_stored_u64>("pohlceno_stitem", O),
        stored_field<&PosledniSmrt::utocnici, read_stored_list<UtocnikSmrti>>("utocnici", R),
        stored_optional_field<&PosledniSmrt::posledni_skill, read_stored_u32>("posledni_skill", O),
        stored_optional_field<&PosledniSmrt::posledni_skill_nazev, read_stored_string>("posledni_skill_nazev", O),
    }};
    // pohlceno_stitem is Optional here too, but the Required utocnici comes after it, so the count
    // covers the whole table instead of stopping early.
    static constexpr StoredShape<PosledniSmrt> shape{fields, all_of(fields)};
    return shape;
}

// zabijak_nas is Required even though zabijak is Optional, so a kill without a killer's name still
// carries the flag.
template <>
const StoredShape<Zabiti>& stored_shape<Zabiti>()
{
    static constexpr std::array<StoredField<Zabiti>, 5> fields{{
        stored_field<&Zabiti::cas_ms, read_stored_u64>("cas_ms", R),
        stored_field<&Zabiti::obet, read_stored_string>("obet", R),
        stored_field<&Zabiti::obet_nase, read_stored_bool>("obet_nase", R),
        stored_optional_field<&Zabiti::zabijak, read_stored_string>("zabijak", O),
        stored_field<&Zabiti::zabijak_nas, read_stored_bool>("zabijak_nas", R),
    }};
    static constexpr StoredShape<Zabiti> shape{fields, all_of(fields)};
    return shape;
}

// trida goes through read_stored_record, so a present class is held to its own table: klic and
// nazev Required, ikona Optional.
template <>
const StoredShape<NepritelPvp>& stored_shape<NepritelPvp>()
{
    static constexpr std::array<StoredField<NepritelPvp>, 9> fields{{
        stored_field<&NepritelPvp::nazev, read_stored_string>("nazev", R),
        stored_optional_field<&NepritelPvp::trida, read_stored_record<TridaHrace>>("trida", O),
        stored_optional_field<&NepritelPvp::server_id, read_stored_u16>("server_id", O),
        stored_optional_field<&NepritelPvp::legie, read_stored_string>("legie", O),
        stored_field<&NepritelPvp::poskozeni, read_stored_u64>("poskozeni", R),
        stored_field<&NepritelPvp::zasahu, read_stored_u32>("zasahu", R),
        stored_field<&NepritelPvp::prijal, read_stored_u64>("prijal", R),
        stored_field<&NepritelPvp::zabiti, read_stored_u32>("zabiti", R),
        stored_field<&NepritelPvp::smrti, read_stored_u32>("smrti", R),
    }};
    static constexpr StoredShape<NepritelPvp> shape{fields, all_of(fields)};
    return shape;
}

// The seven rows from stity to dt_ostatnim are Optional plain numbers that start at 0. They sit
// between Required rows, so the full count of 23 is used rather than a shorter one.
template <>
const StoredShape<RadekPvp>& stored_shape<RadekPvp>()
{
    static constexpr std::array<StoredField<RadekPvp>, 23> fields{{
        stored_field<&RadekPvp::nazev, read_stored_string>("nazev", R),
        stored_field<&RadekPvp::ja, read_stored_bool>("ja", R),
        stored_optional_field<&RadekPvp::trida, read_stored_record<TridaHrace>>("trida", O),
        stored_optional_field<&RadekPvp::server_id, read_stored_u16>("server_id", O),
        stored_field<&RadekPvp::poskozeni, read_stored_u64>("poskozeni", R),
        stored_field<&RadekPvp::dps, read_stored_f64>("dps", R),
        stored_field<&RadekPvp::aktivni_s, read_stored_f64>("aktivni_s", R),
        stored_field<&RadekPvp::podil, read_stored_f64>("podil", R),
        stored_field<&RadekPvp::leceni, read_stored_u64>("leceni", R),
        stored_field<&RadekPvp::hps, read_stored_f64>("hps", R),
        stored_field<&RadekPvp::pohlceno, read_stored_u64>("pohlceno", R),
        stored_field<&RadekPvp::stity, read_stored_u64>("stity", O),
        stored_field<&RadekPvp::stity_sobe, read_stored_u64>("stity_sobe", O),
        stored_field<&RadekPvp::stity_ostatnim, read_stored_u64>("stity_ostatnim", O),
        stored_field<&RadekPvp::sps, read_stored_f64>("sps", O),
        stored_field<&RadekPvp::dt, read_stored_u64>("dt", O),
        stored_field<&RadekPvp::dt_sobe, read_stored_u64>("dt_sobe", O),
        stored_field<&RadekPvp::dt_ostatnim, read_stored_u64>("dt_ostatnim", O),
        stored_field<&RadekPvp::zasahu, read_stored_u32>("zasahu", R),
        stored_field<&RadekPvp::krit_pct, read_stored_f64>("krit_pct", R),
        stored_field<&RadekPvp::zabiti, read_stored_u32>("zabiti", R),
        stored_field<&RadekPvp::smrti, read_stored_u32>("smrti", R),
        stored_field<&RadekPvp::skilly_detail, read_stored_list<SkillRadek>>("skilly_detail", R),
    }};
    static constexpr StoredShape<RadekPvp> shape{fields, all_of(fields)};
    return shape;
}

// Lists of whole records are read through the tables above. smrti and strana are Optional and
// start as empty lists, so a missing list and an empty one look the same afterwards.
template <>
const StoredShape<PvpDetail>& stored_shape<PvpDetail>()
{
    static constexpr std::array<StoredField<PvpDetail>, 5> fields{{
        stored_field<&PvpDetail::prijato, read_stored_u64>("prijato", R),
        stored_field<&PvpDetail::nepratele, read_stored_list<NepritelPvp>>("nepratele", R),
        stored_field<&PvpDetail::zabiti, read_stored_list<Zabiti>>("zabiti", R),
        stored_field<&PvpDetail::smrti, read_stored_list<PosledniSmrt>>("smrti", O),
        stored_field<&PvpDetail::strana, read_stored_list<RadekPvp>>("strana", O),
    }};
    // Covers prijato, nepratele and zabiti; the two Optional lists lie beyond it.
    static constexpr StoredShape<PvpDetail> shape{fields, 3};
    return shape;
}

// Only nazev, ja, poskozeni and dps are Required. Code that uses a loaded player therefore cannot
// tell a plain total such as leceni that was stored as 0 from one that was not stored.
template <>
const StoredShape<HracZaznamu>& stored_shape<HracZaznamu>()
{
    using H = HracZaznamu;
    static constexpr std::array<StoredField<H>, 29> fields{{
        stored_field<&H::nazev, read_stored_string>("nazev", R),
        stored_field<&H::ja, read_stored_bool>("ja", R),
        stored_field<&H::poskozeni, read_stored_u64>("poskozeni", R),
        stored_field<&H::dps, read_stored_f64>("dps", R),
        stored_optional_field<&H::aktivni_s, read_stored_f64>("aktivni_s", O),
        stored_optional_field<&H::pct_boss, read_stored_f64>("pct_boss", O),
        stored_field<&H::skilly, read_stored_list<SkillRadek>>("skilly", O),
        stored_field<&H::leceni, read_stored_u64>("leceni", O),
        stored_field<&H::hps, read_stored_f64>("hps", O),
        stored_field<&H::skilly_leceni, read_stored_list<SkillRadek>>("skilly_leceni", O),
        stored_field<&H::pohlceno, read_stored_u64>("pohlceno", O),
        stored_field<&H::skilly_pohlceno, read_stored_list<SkillRadek>>("skilly_pohlceno", O),
        stored_field<&H::prijate_leceni, read_stored_u64>("prijate_leceni", O),
        stored_field<&H::zdroje_leceni, read_stored_list<ZdrojLeceni>>("zdroje_leceni", O),
        stored_field<&H::stity, read_stored_u64>("stity", O),
        stored_field<&H::stity_sobe, read_stored_u64>("stity_sobe", O),
        stored_field<&H::stity_ostatnim, read_stored_u64>("stity_ostatnim", O),
        stored_field<&H::sps, read_stored_f64>("sps", O),
        stored_field<&H::stity_kapacita, read_stored_u64>("stity_kapacita", O),
        stored_optional_field<&H::stity_vyuziti, read_stored_f64>("stity_vyuziti", O),
        stored_field<&H::skilly_stity, read_stored_list<SkillRadek>>("skilly_stity", O),
        stored_field<&H::prijemci_stitu, read_stored_list<PrijemceStitu>>("prijemci_stitu", O),
        stored_field<&H::prijato_stitem, read_stored_u64>("prijato_stitem", O),
        stored_field<&H::dt, read_stored_u64>("dt", O),
        stored_field<&H::dt_sobe, read_stored_u64>("dt_sobe", O),
        stored_field<&H::dt_ostatnim, read_stored_u64>("dt_ostatnim", O),
        stored_field<&H::skilly_dt, read_stored_list<SkillRadek>>("skilly_dt", O),
        stored_optional_field<&H::trida, read_stored_record<TridaHrace>>("trida", O),
        stored_optional_field<&H::server_id, read_stored_u16>("server_id", O),
    }};
    // Covers nazev to pct_boss. The 23 rows from skilly onwards are all Optional, so a further
    // Optional row at the end leaves the 6 unchanged.
    static constexpr StoredShape<H> shape{fields, 6};
    return shape;
}

namespace {

// `pvp` of a record: null counts as no PvP part.
Result<std::optional<PvpDetail>> read_pvp(const JsonNode& n)
{
    // Null has to be caught before the record reader, which expects a PvpDetail. It gives a
    // successful result holding an empty optional, which is different from the error returned for
    // a part that does not read.
    if (n.kind == JsonNode::Kind::Null)
        return std::optional<PvpDetail>{};
    auto d = read_stored_record<PvpDetail>(n);
    if (!d)
        return d.error();
    // Moves the detail out of the result, so its four lists are not copied.
    return std::optional<PvpDetail>{std::move(d).value()};
}

} // namespace

// pvp uses stored_field although the member is a std::optional, because read_pvp already returns
// the whole optional, empty or filled. mapa uses stored_optional_field, since read_stored_u32
// yields just the number.
template <>
const StoredShape<Zaznam>& stored_shape<Zaznam>()
{
    static constexpr std::array<StoredField<Zaznam>, 11> fields{{
        stored_field<&Zaznam::cas_ms, read_stored_u64>("cas_ms", R),
        stored_field<&Zaznam::boss, read_stored_string>("boss", R),
        stored_field<&Zaznam::sablona, read_stored_u32>("sablona", R),
        stored_optional_field<&Zaznam::mapa, read_stored_u32>("mapa", O),
        stored_field<&Zaznam::trvani_s, read_stored_f64>("trvani_s", R),
        stored_field<&Zaznam::zabit, read_stored_bool>("zabit", R),
        stored_field<&Zaznam::celkem, read_stored_u64>("celkem", R),
        stored_field<&Zaznam::max_hp, read_stored_u64>("max_hp", R),
        stored_field<&Zaznam::hraci, read_stored_list<HracZaznamu>>("hraci", R),
        stored_field<&Zaznam::druh, read_stored_string>("druh", O),
        stored_field<&Zaznam::pvp, read_pvp>("pvp", O),
    }};
    // Covers cas_ms to hraci. druh and pvp follow as Optional, and a Zaznam starts with druh
    // "boss" and no PvP part.
    static constexpr StoredShape<Zaznam> shape{fields, 9};
    return shape;
}

// Needs the node of one record, not the array of the history file. Failure comes back as an error,
// so the caller decides what one bad record means for the rest.
Result<Zaznam> read_history_record(const JsonNode& node)
{
    return read_stored_record<Zaznam>(node);
}

} // namespace zv
