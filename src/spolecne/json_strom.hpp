#pragma once
// A parsed JSON value that keeps what a plain DOM loses: the members of an
// object in their order, repeated keys included, and whether a number was
// written as an integer. Stored records are read from this tree so that a
// repeated key or "1.0" where an integer belongs can fail the read.

#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv {

struct JsonMember;

struct JsonNode {
    enum class Kind { Null, Bool, Unsigned, Negative, Float, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0; // Kind::Unsigned
    std::int64_t negative_value = 0;  // Kind::Negative
    double float_value = 0;           // Kind::Float, also set for both integer kinds
    std::string text;                 // Kind::String
    std::vector<JsonNode> items;      // Kind::Array
    std::vector<JsonMember> members; // Kind::Object, in text order

    bool is_number() const { return kind == Kind::Unsigned || kind == Kind::Negative || kind == Kind::Float; }
};

struct JsonMember {
    std::string key;
    JsonNode value;
};

// Parses one JSON value; white space around it is allowed, anything else
// after it fails, and so does nesting deeper than `max_depth`.
Result<JsonNode> parse_json_tree(std::string_view text, std::size_t max_depth = 128);

// A short name of the node's kind for error messages ("a string", "null", ...).
std::string_view json_kind_name(const JsonNode& node);

} // namespace zv
