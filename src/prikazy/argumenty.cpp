/*
 * Turns the JSON arguments of one command call into typed values or a rejection text. The typed
 * readers look the key up through `find`, check the JSON type strictly, with no parsing of numbers
 * or booleans out of strings, and word their failures through `mismatch`. The reader keeps a
 * reference to the call, so the call must outlive it.
 */
#include "prikazy/argumenty.hpp"

#include "spolecne/json_zapis.hpp"

namespace zv {

namespace {

std::string invalid_args_prefix(std::string_view key, std::string_view command)
{
    return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
}

std::string invalid_type(const nlohmann::json& v, std::string_view expected)
{
    return "invalid type: " + describe_json_value(v) + ", expected " + std::string(expected);
}

} // namespace

// The two integer cases are apart because the library stores signed and unsigned numbers
// separately, and reading each by its own type keeps large unsigned values intact. Strings come
// out quoted as JSON.
std::string describe_json_value(const nlohmann::json& v)
{
    switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case nlohmann::json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + format_json_double(v.get<double>()) + "`";
    case nlohmann::json::value_t::string: return "string " + quote_json_string(v.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
    }
}

// With key `zap`, command `boj_nahravat` and a string "x" as the value, the text is: invalid args
// `zap` for command `boj_nahravat`: invalid type: string "x", expected a boolean.
Error ArgReader::mismatch(std::string_view key, const std::string& why) const
{
    return Error::from_literal(ErrorKind::InvalidInput, invalid_args_prefix(key, m_call.name) + why);
}

// The pointer leads into `m_call.args` and is valid only as long as the call is. It is null only
// for an absent key with `required` false. A JSON null under the key counts as present, so the
// required readers reject it by type, not as missing.
Result<const nlohmann::json*> ArgReader::find(std::string_view key, bool required) const
{
    const std::string& name = m_call.name;
    // Checked before `required`, so a bytes payload is rejected for optional keys too.
    if (!m_call.args) {
        return mismatch(key, "command " + name + " expected a value for key " + std::string(key)
                + " but the IPC call used a bytes payload");
    }
    const nlohmann::json& args = *m_call.args;
    // Arguments that are not an object hold no keys, so they are treated as if the key were
    // absent.
    if (args.is_object()) {
        auto it = args.find(std::string(key));
        if (it != args.end())
            return &*it;
    }
    if (required)
        return mismatch(key, "command " + name + " missing required key " + std::string(key));
    return static_cast<const nlohmann::json*>(nullptr);
}

Result<std::string> ArgReader::text(std::string_view key) const
{
    auto v = find(key, true);
    if (!v)
        return v.error();
    if (!v.value()->is_string())
        return mismatch(key, invalid_type(*v.value(), "a string"));
    return v.value()->get<std::string>();
}

Result<bool> ArgReader::boolean(std::string_view key) const
{
    auto v = find(key, true);
    if (!v)
        return v.error();
    if (!v.value()->is_boolean())
        return mismatch(key, invalid_type(*v.value(), "a boolean"));
    return v.value()->get<bool>();
}

Result<std::uint64_t> ArgReader::unsigned64(std::string_view key) const
{
    auto v = find(key, true);
    if (!v)
        return v.error();
    const nlohmann::json& j = *v.value();
    if (j.is_number_unsigned())
        return j.get<std::uint64_t>();
    // The library's integer test covers both signednesses; unsigned values have already returned,
    // so this one is stored signed. -1 gives "invalid value: integer `-1`, expected u64", while
    // 5.0 is a float and falls through to the type mismatch.
    if (j.is_number_integer()) {
        if (j.get<std::int64_t>() >= 0)
            return static_cast<std::uint64_t>(j.get<std::int64_t>());
        return mismatch(key, "invalid value: " + describe_json_value(j) + ", expected u64");
    }
    return mismatch(key, invalid_type(j, "u64"));
}

Result<double> ArgReader::number(std::string_view key) const
{
    auto v = find(key, true);
    if (!v)
        return v.error();
    if (!v.value()->is_number())
        return mismatch(key, invalid_type(*v.value(), "f64"));
    // Integers are accepted and converted to double, so those beyond 2^53 may be rounded.
    return v.value()->get<double>();
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) const
{
    auto v = find(key, false);
    if (!v)
        return v.error();
    const nlohmann::json* j = v.value();
    // The null pointer must be tested first, because an absent key has no JSON value to ask.
    if (!j || j->is_null())
        return std::optional<std::string>{};
    if (!j->is_string())
        return mismatch(key, invalid_type(*j, "a string"));
    return std::optional<std::string>(j->get<std::string>());
}

Result<Funkce> ArgReader::funkce(std::string_view key) const
{
    auto v = find(key, true);
    if (!v)
        return v.error();
    const nlohmann::json& j = *v.value();
    static constexpr const char* fields[] = {"dps", "pety", "buffy", "vybava"};
    Funkce f;
    // Paired with `fields` by index, and the array form uses the same order, so both lists must
    // change together.
    bool* slots[] = {&f.dps, &f.pety, &f.buffy, &f.vybava};

    if (j.is_object()) {
        // The page's text named a field twice; only the four fields count, others are ignored.
        std::string prefix = "/" + std::string(key) + "/";
        // The parsed object kept only one value per key, so repeats show only in this list. For
        // key `funkce` the prefix is "/funkce/": "/funkce/dps" leaves "dps" and is rejected, while
        // a deeper "/funkce/dps/a" leaves "dps/a" and matches no field.
        for (const std::string& pointer : m_call.repeated_keys) {
            if (pointer.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string_view field = std::string_view(pointer).substr(prefix.size());
            for (const char* known : fields)
                if (field == known)
                    return mismatch(key, "duplicate field `" + std::string(field) + "`");
        }
        for (std::size_t i = 0; i < 4; ++i) {
            auto it = j.find(fields[i]);
            // An absent field leaves the default of `f` in place; an explicit null is present and
            // is rejected below.
            if (it == j.end())
                continue;
            if (!it->is_boolean())
                return mismatch(key, invalid_type(*it, "a boolean"));
            *slots[i] = it->get<bool>();
        }
        return f;
    }
    if (j.is_array()) {
        // Must come before the loop, which would otherwise index past the four slots. A shorter
        // array such as [false, true] sets `dps` and `pety` and leaves the other two at their
        // defaults.
        if (j.size() > 4)
            return mismatch(key, "invalid length " + std::to_string(j.size()) + ", expected fewer elements in array");
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_boolean())
                return mismatch(key, invalid_type(j[i], "a boolean"));
            *slots[i] = j[i].get<bool>();
        }
        return f;
    }
    return mismatch(key, invalid_type(j, "struct Funkce"));
}

} // namespace zv
