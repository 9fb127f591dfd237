/*
 * Turns a JsonNode into a typed record, driven by a table of fields that the record type supplies.
 * `read_stored_record` looks up the shape, starts from a default record, and hands each value to
 * the reader stored for its field. The field builders join a member pointer and a reader into such
 * a table entry, while `read_stored_list` and `read_stored_record` can nest through each other.
 * The first failure ends the read and is passed up as an Error, so a partly filled record does not
 * reach the caller.
 */
#pragma once
// Reading stored records leniently from a JsonNode: members in any order,
// unknown keys skipped, missing keys keep the record's default (or fail when
// the field is required), a known key twice fails, and a record may also be a
// JSON array of its values in field order. A record type describes itself by
// specialising `stored_shape<R>()`.

#include "spolecne/json_strom.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zv {

// Optional means the key may be absent. Whether null is accepted is decided by the field's reader,
// not here.
enum class Need { Required, Optional };

template <typename R>
struct StoredField {
    // A view, so it must point at text that outlives the shape, such as a string literal.
    std::string_view key;
    Need need;
    // A plain function pointer: it writes one member of the record and reports failure without
    // throwing.
    Result<void> (*read)(const JsonNode&, R&);
};

template <typename R>
struct StoredShape {
    // The order is part of the stored format: index i is the position in the array form and also
    // the bit used to spot duplicates.
    std::span<const StoredField<R>> fields;
    // The array form may stop after this many values; later fields keep their defaults.
    std::size_t min_array;
};

// Has no general body, so a record type without a specialisation fails to build. It returns a
// reference, so the specialisation must hand out a shape that outlives the call.
template <typename R>
const StoredShape<R>& stored_shape();

namespace detail {
// Splits a member pointer into its record and member types. Only the specialisation below has a
// body, so other template arguments fail to compile.
template <auto Member>
struct MemberOf;
template <typename R, typename T, T R::*M>
struct MemberOf<M> {
    using Record = R;
    using Type = T;
};

inline Error type_error(const JsonNode& n, std::string_view expected)
{
    return Error::from_literal(ErrorKind::Parse,
                               "invalid type: " + std::string(json_kind_name(n)) + ", expected " + std::string(expected));
}

template <typename T>
Result<T> read_unsigned(const JsonNode& n, std::string_view name)
{
    if (n.kind != JsonNode::Kind::Unsigned)
        return type_error(n, name);
    // Checked before the cast, which would otherwise wrap: 70000 read as u16 would become 4464.
    if (n.unsigned_value > std::numeric_limits<T>::max())
        return Error::from_literal(ErrorKind::Parse,
                                   "invalid value: integer `" + std::to_string(n.unsigned_value) + "`, expected "
                                       + std::string(name));
    return static_cast<T>(n.unsigned_value);
}
} // namespace detail

inline Result<std::uint64_t> read_stored_u64(const JsonNode& n) { return detail::read_unsigned<std::uint64_t>(n, "u64"); }
inline Result<std::uint32_t> read_stored_u32(const JsonNode& n) { return detail::read_unsigned<std::uint32_t>(n, "u32"); }
inline Result<std::uint16_t> read_stored_u16(const JsonNode& n) { return detail::read_unsigned<std::uint16_t>(n, "u16"); }

// Negative and non-negative integers arrive as different kinds, so both are handled. An unsigned
// value is taken only up to INT64_MAX, which keeps the cast from changing its sign.
inline Result<std::int64_t> read_stored_i64(const JsonNode& n)
{
    if (n.kind == JsonNode::Kind::Negative)
        return n.negative_value;
    if (n.kind == JsonNode::Kind::Unsigned && n.unsigned_value <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(n.unsigned_value);
    return detail::type_error(n, "i64");
}

inline Result<double> read_stored_f64(const JsonNode& n)
{
    if (!n.is_number())
        return detail::type_error(n, "f64");
    return n.float_value;
}

inline Result<bool> read_stored_bool(const JsonNode& n)
{
    if (n.kind != JsonNode::Kind::Bool)
        return detail::type_error(n, "a boolean");
    return n.boolean;
}

inline Result<std::string> read_stored_string(const JsonNode& n)
{
    if (n.kind != JsonNode::Kind::String)
        return detail::type_error(n, "a string");
    return n.text;
}

// Declared early because the list reader calls it, and a record may itself hold lists of records.
template <typename R>
Result<R> read_stored_record(const JsonNode& n);

template <typename R>
Result<std::vector<R>> read_stored_list(const JsonNode& n)
{
    if (n.kind != JsonNode::Kind::Array)
        return detail::type_error(n, "a sequence");
    std::vector<R> out;
    out.reserve(n.items.size());
    for (const auto& item : n.items) {
        auto r = read_stored_record<R>(item);
        // One bad item fails the whole list; items are not skipped.
        if (!r)
            return r.error();
        out.push_back(std::move(r).value());
    }
    return out;
}

// A field read by `Reader` into `Member`.
template <auto Member, auto Reader>
constexpr StoredField<typename detail::MemberOf<Member>::Record> stored_field(std::string_view key, Need need)
{
    using R = typename detail::MemberOf<Member>::Record;
    // Member and Reader are template arguments, so the lambda captures nothing and can convert to
    // the function pointer in StoredField.
    return {key, need, [](const JsonNode& n, R& r) -> Result<void> {
                auto v = Reader(n);
                if (!v)
                    return v.error();
                // Assigned only after the reader succeeds, so a failed read leaves the member as
                // it was.
                r.*Member = std::move(v).value();
                return {};
            }};
}

// An optional field: null gives nullopt, anything else goes to `Reader`.
template <auto Member, auto Reader>
constexpr StoredField<typename detail::MemberOf<Member>::Record> stored_optional_field(std::string_view key, Need need)
{
    using R = typename detail::MemberOf<Member>::Record;
    return {key, need, [](const JsonNode& n, R& r) -> Result<void> {
                if (n.kind == JsonNode::Kind::Null) {
                    r.*Member = std::nullopt;
                    return {};
                }
                auto v = Reader(n);
                if (!v)
                    return v.error();
                r.*Member = std::move(v).value();
                return {};
            }};
}

template <typename R>
Result<R> read_stored_record(const JsonNode& n)
{
    const auto& shape = stored_shape<R>();
    R record{};
    if (n.kind == JsonNode::Kind::Array) {
        // Need is not consulted in the array form, so `min_array` has to cover the last required
        // field. With 4 fields and `min_array` 2, lengths 2 to 4 pass and 1 or 5 fail.
        if (n.items.size() < shape.min_array || n.items.size() > shape.fields.size())
            return Error::from_literal(ErrorKind::Parse, "invalid length " + std::to_string(n.items.size())
                                                             + ", expected a record of "
                                                             + std::to_string(shape.fields.size()) + " fields");
        for (std::size_t i = 0; i < n.items.size(); ++i)
            if (auto r = shape.fields[i].read(n.items[i], record); !r)
                return r.error();
        return record;
    }
    if (n.kind != JsonNode::Kind::Object)
        return detail::type_error(n, "a record");

    // Bit i is set once field i has been read; the shift below needs i to stay under 64.
    std::uint64_t seen = 0;
    static_assert(sizeof(seen) * 8 >= 32, "records have at most 32 fields");
    for (const auto& [key, value] : n.members) {
        for (std::size_t i = 0; i < shape.fields.size(); ++i) {
            if (shape.fields[i].key != key)
                continue;
            // Tested before reading, so a repeated key fails even when both values are equal.
            if (seen & (std::uint64_t{1} << i))
                return Error::from_literal(ErrorKind::Parse, "duplicate field `" + key + "`");
            seen |= std::uint64_t{1} << i;
            if (auto r = shape.fields[i].read(value, record); !r)
                return r.error();
            break;
        }
    }
    // Runs after all members because their order is free. The first missing required field in
    // shape order is the one reported.
    for (std::size_t i = 0; i < shape.fields.size(); ++i)
        if (shape.fields[i].need == Need::Required && !(seen & (std::uint64_t{1} << i)))
            return Error::from_literal(ErrorKind::Parse, "missing field `" + std::string(shape.fields[i].key) + "`");
    return record;
}

} // namespace zv
