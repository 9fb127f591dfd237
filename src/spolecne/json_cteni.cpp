/*
 * Builds a nlohmann DOM from SAX callbacks while recording which keys come more than once. The
 * parser drives StrictBuilder: scalars go through put, containers through open and close, and a
 * stack of frames tells where the next value lands. A callback that returns false stops the parse,
 * and the first message recorded is the one reported. In Report mode repeated keys are gathered as
 * JSON pointers, which repeated_key_in later searches for the direct members of one object.
 */
#include "spolecne/json_cteni.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <variant>

namespace zv {

namespace {

// Keeps a key to a single pointer token: "a/b~c" becomes "a~1b~0c". Without this a slash inside a
// key would look like one more level to repeated_key_in.
std::string escape_pointer_token(std::string_view token)
{
    std::string out;
    for (char c : token) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out.push_back(c);
    }
    return out;
}

// Works in one pass, so "~01" gives "~1" and not "/". A '~' without 0 or 1 after it is copied as
// it stands.
std::string unescape_pointer_token(std::string_view token)
{
    std::string out;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
            out.push_back(token[i + 1] == '0' ? '~' : '/');
            ++i;
        } else {
            out.push_back(token[i]);
        }
    }
    return out;
}

// Builds the DOM itself so that it sees every key, including the ones the
// library's own builder would silently overwrite.
class StrictBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit StrictBuilder(const StrictJsonRules& rules) : m_rules(rules) {}

    bool null() override { return put(nullptr); }
    bool boolean(bool v) override { return put(v); }
    bool number_integer(number_integer_t v) override { return put(v); }
    bool number_unsigned(number_unsigned_t v) override { return put(v); }
    bool number_float(number_float_t v, const string_t&) override { return put(v); }
    bool string(string_t& v) override { return put(std::move(v)); }
    bool binary(binary_t&) override { return fail("binary values are not JSON"); }

    bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
    bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    // Runs before the key's value is parsed, with the object it belongs to on top of the stack. In
    // Reject mode a repetition therefore ends the parse at the key itself.
    bool key(string_t& k) override
    {
        Frame& f = m_stack.back();
        // The set takes a copy, because the key is still needed below for the message, the pointer
        // and pending_key.
        if (!f.seen_keys.insert(k).second) {
            if (m_rules.repeated_keys == RepeatedKeys::Reject)
                return fail(duplicate_field_message(k));
            std::string pointer = f.pointer + "/" + escape_pointer_token(k);
            // A key met a third time, or met again inside a repeated object, gives the same
            // pointer, which must be listed once.
            if (std::find(m_repeated.begin(), m_repeated.end(), pointer) == m_repeated.end())
                m_repeated.push_back(std::move(pointer));
        }
        f.pending_key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override
    {
        std::string_view what = ex.what();
        // Drop the library's "[json.exception.parse_error.101] " tag.
        if (!what.empty() && what.front() == '[') {
            auto close_at = what.find("] ");
            if (close_at != std::string_view::npos)
                what.remove_prefix(close_at + 2);
        }
        if (!m_error)
            m_error = std::string(what);
        return false;
    }

    std::optional<std::string>& error() { return m_error; }
    nlohmann::json take_root() { return std::move(m_root); }
    std::vector<std::string> take_repeated() { return std::move(m_repeated); }

private:
    struct Frame {
        // Points into the DOM under m_root. It stays valid because nothing is added to a parent
        // while one of its containers is still open.
        nlohmann::json* container;
        std::string pointer;
        std::string pending_key;
        std::set<std::string> seen_keys;
    };

    // Returns false so that a callback can return its result directly and stop the parser; an
    // earlier message is kept.
    bool fail(std::string message)
    {
        if (!m_error)
            m_error = std::move(message);
        return false;
    }

    // Places `v` where the parser stands and returns where it landed.
    nlohmann::json* place(nlohmann::json v, std::string& pointer_out)
    {
        // With no container open the value is the whole document, whose pointer is the empty
        // string.
        if (m_stack.empty()) {
            m_root = std::move(v);
            pointer_out.clear();
            return &m_root;
        }
        Frame& f = m_stack.back();
        if (f.container->is_array()) {
            // The size before the push is the new element's index, so the third element of "/a"
            // gets "/a/2".
            pointer_out = f.pointer + "/" + std::to_string(f.container->size());
            f.container->push_back(std::move(v));
            return &f.container->back();
        }
        pointer_out = f.pointer + "/" + escape_pointer_token(f.pending_key);
        // For a repeated key this finds the earlier slot, and the assignment replaces its whole
        // value, so the later one wins.
        nlohmann::json& slot = (*f.container)[f.pending_key];
        slot = std::move(v);
        return &slot;
    }

    bool put(nlohmann::json v)
    {
        std::string pointer;
        place(std::move(v), pointer);
        return true;
    }

    bool open(nlohmann::json empty)
    {
        // Checked before the container is placed: with max_depth 64, the 64th nested container
        // opens and the 65th fails.
        if (m_stack.size() >= m_rules.max_depth)
            return fail("nesting deeper than " + std::to_string(m_rules.max_depth) + " levels");
        std::string pointer;
        nlohmann::json* at = place(std::move(empty), pointer);
        m_stack.push_back(Frame{at, std::move(pointer), {}, {}});
        return true;
    }

    bool close()
    {
        // The container was filled in place inside the DOM, so closing it only drops the frame.
        m_stack.pop_back();
        return true;
    }

    const StrictJsonRules& m_rules;
    nlohmann::json m_root;
    std::vector<Frame> m_stack;
    std::vector<std::string> m_repeated;
    std::optional<std::string> m_error;
};

} // namespace

Result<StrictJson> read_strict_json(std::string_view text, const StrictJsonRules& rules)
{
    // The library skips a byte-order mark by itself; our files never carry one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        return Error::from_literal(ErrorKind::Parse, "a byte-order mark before the JSON value");

    StrictBuilder builder(rules);
    // strict = true: anything but white space after the value is an error.
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true);
    // The fallback text serves a parse that stopped without leaving a message.
    if (!ok || builder.error())
        return Error::from_literal(ErrorKind::Parse, builder.error().value_or("invalid JSON"));
    return StrictJson{builder.take_root(), builder.take_repeated()};
}

std::string repeated_key_in(const std::vector<std::string>& repeated_keys, std::string_view object_pointer)
{
    for (const std::string& p : repeated_keys) {
        // The length test also keeps the index below in range, since the pointer is then longer
        // than its object's.
        if (p.size() <= object_pointer.size() + 1 || p.compare(0, object_pointer.size(), object_pointer) != 0)
            continue;
        // For the object "/a" this turns away "/ab", which shares the prefix but names a sibling.
        if (p[object_pointer.size()] != '/')
            continue;
        std::string_view rest = std::string_view(p).substr(object_pointer.size() + 1);
        // A further slash means a deeper object: for "/a", "/a/b" yields "b" while "/a/b/c" is
        // passed over.
        if (rest.find('/') == std::string_view::npos)
            return unescape_pointer_token(rest);
    }
    return {};
}

std::string duplicate_field_message(std::string_view key)
{
    return "duplicate field `" + std::string(key) + "`";
}

} // namespace zv
