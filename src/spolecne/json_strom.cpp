/*
 * Turns the parser's callbacks into a JsonNode tree built from the inside out. An open container
 * waits on a stack and is moved into its parent only when it closes. Scalars and closed containers
 * share one path, put, which files them under the pending key, as the next array item or as the
 * root. The first failure stops the parse and its message becomes the Parse error.
 */
#include "spolecne/json_strom.hpp"

#include <nlohmann/json.hpp>

namespace zv {

namespace {

// Holds its nodes by value and keeps no pointers into the tree, so the vectors may grow and move
// their elements freely.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit TreeBuilder(std::size_t max_depth) : m_max_depth(max_depth) {}

    // A default JsonNode already has Kind::Null.
    bool null() override { return put(JsonNode{}); }
    bool boolean(bool v) override
    {
        JsonNode n;
        n.kind = JsonNode::Kind::Bool;
        n.boolean = v;
        return put(std::move(n));
    }
    // The parser calls this for integers written with a minus sign, so "-0" arrives here too, with
    // the value 0. An integer that does not fit 64 bits comes through number_float instead and
    // ends up as Kind::Float.
    bool number_integer(number_integer_t v) override
    {
        JsonNode n;
        n.kind = JsonNode::Kind::Negative;
        n.negative_value = v;
        n.float_value = static_cast<double>(v);
        return put(std::move(n));
    }
    bool number_unsigned(number_unsigned_t v) override
    {
        JsonNode n;
        n.kind = JsonNode::Kind::Unsigned;
        n.unsigned_value = v;
        // Above 2^53 the double may be rounded; unsigned_value keeps the exact number.
        n.float_value = static_cast<double>(v);
        return put(std::move(n));
    }
    bool number_float(number_float_t v, const string_t&) override
    {
        JsonNode n;
        n.kind = JsonNode::Kind::Float;
        n.float_value = v;
        return put(std::move(n));
    }
    bool string(string_t& v) override
    {
        JsonNode n;
        n.kind = JsonNode::Kind::String;
        n.text = std::move(v);
        return put(std::move(n));
    }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) override { return open(JsonNode::Kind::Object); }
    // Repetitions are not checked here: both members stay in the object, and the reader of the
    // tree decides about them.
    bool key(string_t& k) override
    {
        m_pending_key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonNode::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        return fail(ex.what());
    }

    JsonNode take_root() { return std::move(m_root); }
    const std::string& error() const { return m_error; }

private:
    struct Open {
        JsonNode node;
        std::string key; // the key this container goes under in its parent
    };

    bool fail(std::string message)
    {
        // An empty m_error means that nothing has failed yet, so the first message stays.
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }

    bool put(JsonNode n)
    {
        if (m_stack.empty()) {
            m_root = std::move(n);
            return true;
        }
        auto& parent = m_stack.back().node;
        // Moving the key out is fine, because the parser gives a new key before the next member.
        // Array items carry no key.
        if (parent.kind == JsonNode::Kind::Object)
            parent.members.push_back({std::move(m_pending_key), std::move(n)});
        else
            parent.items.push_back(std::move(n));
        return true;
    }

    bool open(JsonNode::Kind kind)
    {
        // With a limit of 128, the 128th nested container opens and the 129th fails.
        if (m_stack.size() >= m_max_depth)
            return fail("nesting deeper than " + std::to_string(m_max_depth));
        JsonNode n;
        n.kind = kind;
        // The container's own key is put aside with it, since the keys read inside will overwrite
        // m_pending_key.
        m_stack.push_back({std::move(n), std::move(m_pending_key)});
        return true;
    }

    bool close()
    {
        // Taken off the stack first, so that put sees the parent on top, or an empty stack for the
        // root.
        Open done = std::move(m_stack.back());
        m_stack.pop_back();
        // Brings back the key put aside by open. In {"a":{"b":1}} the inner brace restores "a",
        // and put files the finished object under it.
        m_pending_key = std::move(done.key);
        return put(std::move(done.node));
    }

    std::size_t m_max_depth;
    std::vector<Open> m_stack;
    std::string m_pending_key;
    JsonNode m_root;
    std::string m_error;
};

} // namespace

Result<JsonNode> parse_json_tree(std::string_view text, std::size_t max_depth)
{
    TreeBuilder builder(max_depth);
    // The last argument makes text after the value an error.
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    if (!ok)
        return Error::from_literal(ErrorKind::Parse, builder.error().empty() ? "invalid JSON" : builder.error());
    return builder.take_root();
}

std::string_view json_kind_name(const JsonNode& node)
{
    switch (node.kind) {
    case JsonNode::Kind::Null: return "null";
    case JsonNode::Kind::Bool: return "a boolean";
    case JsonNode::Kind::Unsigned: return "an unsigned integer";
    case JsonNode::Kind::Negative: return "a negative integer";
    case JsonNode::Kind::Float: return "a floating-point number";
    case JsonNode::Kind::String: return "a string";
    case JsonNode::Kind::Array: return "an array";
    case JsonNode::Kind::Object: return "an object";
    }
    // Reached only when kind holds none of the listed values.
    return "a value";
}

} // namespace zv
