/*
 * Flattens a JSON text into a list of tokens and reads that list strictly forward.
 * JsonCursor::open runs the whole syntax check first, so the readers after it only judge token
 * kinds and ranges. A reader that succeeds leaves the cursor just behind what it consumed, which
 * is what lets readers nest. A failed read does not rewind, so the caller has to abandon the whole
 * read.
 */
#include "boj/katalogy/json_kurzor.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <utility>

namespace zv {
namespace {

// The method names and signatures are those nlohmann's SAX interface requires; returning false
// stops the parse. Tokens are kept in document order, and nesting shows only in the Begin and End
// pairs.
class TokenCollector {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = nlohmann::json::string_t;
    using binary_t = nlohmann::json::binary_t;

    std::vector<JsonToken> tokens;

    bool null() { return push(JsonKind::Null); }
    bool boolean(bool v)
    {
        push(JsonKind::Boolean);
        tokens.back().boolean = v;
        return true;
    }
    bool number_integer(number_integer_t v)
    {
        // nlohmann hands every number written with a minus sign here, "-0" too.
        if (v >= 0) {
            // Storing "-0" as Unsigned lets read_json_u32 accept it as 0; as Integer it would be
            // refused.
            push(JsonKind::Unsigned);
            tokens.back().unsigned_integer = static_cast<std::uint64_t>(v);
        } else {
            push(JsonKind::Integer);
            tokens.back().integer = v;
        }
        // Every numeric token also carries a double, so read_json_number needs no conversion by
        // kind. Large integers may round here, but the integer member stays exact.
        tokens.back().number = static_cast<double>(v);
        return true;
    }
    bool number_unsigned(number_unsigned_t v)
    {
        push(JsonKind::Unsigned);
        tokens.back().unsigned_integer = v;
        tokens.back().number = static_cast<double>(v);
        return true;
    }
    bool number_float(number_float_t v, const string_t&)
    {
        // 1.0 and 1e3 land here too, so the integer readers refuse them although their values are
        // whole.
        push(JsonKind::Float);
        tokens.back().number = v;
        return true;
    }
    bool string(string_t& v) { return push_text(JsonKind::String, v); }
    bool binary(binary_t&) { return false; }
    bool start_object(std::size_t) { return push(JsonKind::BeginObject); }
    bool key(string_t& v) { return push_text(JsonKind::Key, v); }
    bool end_object() { return push(JsonKind::EndObject); }
    bool start_array(std::size_t) { return push(JsonKind::BeginArray); }
    bool end_array() { return push(JsonKind::EndArray); }
    // Returning false instead of throwing makes sax_parse report the failure as its result;
    // position and message are dropped.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    bool push(JsonKind kind)
    {
        tokens.push_back(JsonToken{.kind = kind});
        return true;
    }
    // The push comes first because the text goes into tokens.back(). The SAX interface lets the
    // handler move the string out.
    bool push_text(JsonKind kind, string_t& v)
    {
        push(kind);
        tokens.back().text = std::move(v);
        return true;
    }
};

Error type_error(std::string_view expected)
{
    return Error::from_literal(ErrorKind::Parse, std::string("expected ") + std::string(expected));
}

Error unexpected_end()
{
    return Error::from_literal(ErrorKind::Parse, "unexpected end of JSON");
}

} // namespace

Result<JsonCursor> JsonCursor::open(std::string_view text)
{
    // nlohmann's parser skips a leading byte-order mark by itself, so it has to be refused before
    // the parse.
    if (text.starts_with("\xEF\xBB\xBF"))
        return Error::from_literal(ErrorKind::Parse, "byte-order mark before JSON");
    TokenCollector collector;
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &collector, nlohmann::json::input_format_t::json,
                                        /*strict=*/true, /*ignore_comments=*/false);
    if (!ok)
        return Error::from_literal(ErrorKind::Parse, "invalid JSON");
    return JsonCursor(std::move(collector.tokens));
}

// The token is consumed even when its kind is wrong.
Result<void> expect_json(JsonCursor& cursor, JsonKind kind)
{
    const JsonToken* t = cursor.take();
    if (!t)
        return unexpected_end();
    if (t->kind != kind)
        return Error::from_literal(ErrorKind::Parse, "unexpected JSON token");
    return {};
}

Result<std::optional<std::string>> read_json_key(JsonCursor& cursor)
{
    JsonToken* t = cursor.take();
    if (!t)
        return unexpected_end();
    if (t->kind == JsonKind::EndObject)
        return std::optional<std::string>{};
    // Reached when the cursor is not at a member boundary, for example after a value that was not
    // read whole.
    if (t->kind != JsonKind::Key)
        return type_error("a member name");
    return std::optional<std::string>{std::move(t->text)};
}

// On true nothing is consumed: the first token of the element stays for the element's own reader.
Result<bool> next_json_element(JsonCursor& cursor)
{
    const JsonToken* t = cursor.peek();
    if (!t)
        return unexpected_end();
    if (t->kind == JsonKind::EndArray) {
        cursor.take();
        return false;
    }
    return true;
}

// The caller keeps `seen` for the whole record, all false at first and at least as long as
// `fields`. The caller must also read the value after each returned index, or the next call meets
// a value where it expects a name.
Result<std::optional<std::size_t>> next_json_field(JsonCursor& cursor, std::span<const std::string_view> fields,
                                                   std::span<bool> seen)
{
    for (;;) {
        auto key = read_json_key(cursor);
        if (!key)
            return key.error();
        if (!key.value())
            return std::optional<std::size_t>{};
        const std::string& name = *key.value();
        auto known = std::find(fields.begin(), fields.end(), name);
        if (known == fields.end()) {
            // Unknown names leave no mark, so repeating one is no error.
            if (auto r = skip_json_value(cursor); !r)
                return r.error();
            continue;
        }
        auto field = static_cast<std::size_t>(known - fields.begin());
        if (seen[field])
            return Error::from_literal(ErrorKind::Parse, "duplicate field " + name);
        seen[field] = true;
        return std::optional<std::size_t>{field};
    }
}

// Counts the open containers. For [1,{"a":2}] the depth runs 1, 1, 2, 2, 2, 1, 0 and the loop
// stops after seven tokens; a plain value stops it after one.
Result<void> skip_json_value(JsonCursor& cursor)
{
    std::size_t depth = 0;
    do {
        const JsonToken* t = cursor.take();
        if (!t)
            return unexpected_end();
        switch (t->kind) {
        case JsonKind::BeginObject:
        case JsonKind::BeginArray:
            ++depth;
            break;
        case JsonKind::EndObject:
        case JsonKind::EndArray:
            // At depth 0 this end belongs to the enclosing container, and decrementing would wrap
            // the unsigned counter.
            if (depth == 0)
                return type_error("a value");
            --depth;
            break;
        case JsonKind::Key:
            if (depth == 0)
                return type_error("a value");
            break;
        default:
            break;
        }
    } while (depth > 0);
    return {};
}

// Moves the text out of the token list instead of copying it, which works because the cursor never
// goes back.
Result<std::string> read_json_string(JsonCursor& cursor)
{
    JsonToken* t = cursor.take();
    if (!t)
        return unexpected_end();
    if (t->kind != JsonKind::String)
        return type_error("a string");
    return std::move(t->text);
}

Result<std::uint32_t> read_json_u32(JsonCursor& cursor)
{
    const JsonToken* t = cursor.take();
    if (!t)
        return unexpected_end();
    // The kind must be checked as well as the range: -5 and 1.5 leave unsigned_integer at 0 and
    // would otherwise read as 0.
    if (t->kind != JsonKind::Unsigned || t->unsigned_integer > std::numeric_limits<std::uint32_t>::max())
        return type_error("an unsigned 32-bit integer");
    return static_cast<std::uint32_t>(t->unsigned_integer);
}

Result<std::vector<std::uint32_t>> read_json_u32_list(JsonCursor& cursor)
{
    return read_json_array<std::uint32_t>(cursor, read_json_u32);
}

Result<double> read_json_number(JsonCursor& cursor)
{
    const JsonToken* t = cursor.take();
    if (!t)
        return unexpected_end();
    if (t->kind != JsonKind::Unsigned && t->kind != JsonKind::Integer && t->kind != JsonKind::Float)
        return type_error("a number");
    return t->number;
}

Result<std::optional<std::string>> read_optional_json_string(JsonCursor& cursor)
{
    JsonToken* t = cursor.take();
    if (!t)
        return unexpected_end();
    if (t->kind == JsonKind::Null)
        return std::optional<std::string>{};
    if (t->kind != JsonKind::String)
        return type_error("a string or null");
    return std::optional<std::string>{std::move(t->text)};
}

Result<std::optional<std::string>> read_optional_json_string(const nlohmann::json& value)
{
    if (value.is_null())
        return std::optional<std::string>{};
    if (!value.is_string())
        return type_error("a string or null");
    // The parsed value is const and stays with the caller, so its text is copied, unlike in the
    // cursor version.
    return std::optional<std::string>{value.get_ref<const std::string&>()};
}

} // namespace zv
