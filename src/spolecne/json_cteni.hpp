#pragma once
// Strict JSON reading on top of nlohmann's SAX parser. The stored files and
// the page arguments need rules the plain parser does not give: a repeated
// key must be visible (stored files fail on it, record readers name it), a
// leading byte-order mark and text after the value are errors, and nesting is
// bounded so that hostile input cannot exhaust the stack.

#include "spolecne/vysledek.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

enum class RepeatedKeys {
    Reject, // the whole text fails with "duplicate field `<key>`"
    Report, // the later value wins and the key is listed in StrictJson::repeated_keys
};

struct StrictJsonRules {
    RepeatedKeys repeated_keys = RepeatedKeys::Reject;
    // Objects and arrays open at once; the top-level container counts as 1.
    std::size_t max_depth = 64;
};

struct StrictJson {
    nlohmann::json value;
    // JSON pointers (RFC 6901) of every key met more than once, each listed once,
    // in the order of the first repetition.
    std::vector<std::string> repeated_keys;
};

// Parses exactly one JSON value; errors are ErrorKind::Parse with a readable message.
Result<StrictJson> read_strict_json(std::string_view text, const StrictJsonRules& rules = {});

// The repeated key directly inside the object at `object_pointer` ("" for the
// top level), taken from a Report-mode result; empty when there is none.
std::string repeated_key_in(const std::vector<std::string>& repeated_keys, std::string_view object_pointer);

// "duplicate field `<key>`", the message for a key given twice in a record.
std::string duplicate_field_message(std::string_view key);

} // namespace zv
