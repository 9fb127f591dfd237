#pragma once
// A pull reader over a JSON text for readers that need serde-like strictness:
// a record field given twice, a number of the wrong form or text after the
// value must fail the whole read. The syntax (escapes, UTF-8, numbers, end of
// input) is checked by nlohmann's SAX parser; the text becomes a list of
// tokens that the cursor hands out one value at a time.

#include "spolecne/vysledek.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

enum class JsonKind : std::uint8_t {
    BeginObject,
    EndObject,
    BeginArray,
    EndArray,
    Key,
    Null,
    Boolean,
    Integer,  // a negative integer
    Unsigned, // a non-negative integer that fits in 64 bits
    Float,    // a number with a fraction or an exponent, or too large for 64 bits
    String,
};

struct JsonToken {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsigned_integer = 0;
    double number = 0;
    std::string text; // Key and String
};

class JsonCursor {
public:
    // Fails when the text is not exactly one JSON value, optionally followed
    // by whitespace. A byte-order mark is not JSON and fails too.
    static Result<JsonCursor> open(std::string_view text);

    const JsonToken* peek() const { return m_pos < m_tokens.size() ? &m_tokens[m_pos] : nullptr; }
    // The next token, null at the end; the caller may move its text out.
    JsonToken* take() { return m_pos < m_tokens.size() ? &m_tokens[m_pos++] : nullptr; }
    bool at_end() const { return m_pos >= m_tokens.size(); }

private:
    explicit JsonCursor(std::vector<JsonToken> tokens) : m_tokens(std::move(tokens)) {}

    std::vector<JsonToken> m_tokens;
    std::size_t m_pos = 0;
};

// Consumes one token of the given kind.
Result<void> expect_json(JsonCursor& cursor, JsonKind kind);

// Inside an object: the next member name, or nullopt after consuming the end
// of the object.
Result<std::optional<std::string>> read_json_key(JsonCursor& cursor);

// Inside an array: true when another element follows, false after consuming
// the end of the array.
Result<bool> next_json_element(JsonCursor& cursor);

// Inside a record: the index in `fields` of the next member of a known name,
// whose value the caller reads next; nullopt after consuming the end of the
// record. Members of other names are skipped whole; a known name given twice
// fails with "duplicate field <name>". `seen` has one mark per field.
Result<std::optional<std::size_t>> next_json_field(JsonCursor& cursor, std::span<const std::string_view> fields,
                                                   std::span<bool> seen);

// Skips one whole value, nested ones included.
Result<void> skip_json_value(JsonCursor& cursor);

Result<std::string> read_json_string(JsonCursor& cursor);

// A non-negative integer of at most 4,294,967,295; a negative number or one
// with a fraction or an exponent is a type error.
Result<std::uint32_t> read_json_u32(JsonCursor& cursor);

// An array of such integers.
Result<std::vector<std::uint32_t>> read_json_u32_list(JsonCursor& cursor);

// An array whose elements read_element reads one at a time; the first element
// that fails fails the whole array.
template <typename T, typename ReadElement>
Result<std::vector<T>> read_json_array(JsonCursor& cursor, ReadElement read_element)
{
    if (auto r = expect_json(cursor, JsonKind::BeginArray); !r)
        return r.error();
    std::vector<T> list;
    for (;;) {
        auto more = next_json_element(cursor);
        if (!more)
            return more.error();
        if (!more.value())
            break;
        auto element = read_element(cursor);
        if (!element)
            return element.error();
        list.push_back(std::move(element).value());
    }
    return list;
}

// Any JSON number, as a double.
Result<double> read_json_number(JsonCursor& cursor);

// One optional text: null gives nullopt, a string its text, any other value
// is a type error that should fail the read in progress.
Result<std::optional<std::string>> read_optional_json_string(JsonCursor& cursor);
// The same rule for a value that is already parsed.
Result<std::optional<std::string>> read_optional_json_string(const nlohmann::json& value);

} // namespace zv
