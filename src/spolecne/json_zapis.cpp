/*
 * Writes compact JSON into a string, placing commas by itself from the depth and a flag that says
 * whether an element came before. Short tokens are assembled in a fixed stage: room makes space,
 * comma adds the separator, and commit counts what was written. Longer or escaped strings and raw
 * JSON go straight to the string, after a flush that keeps the bytes in order. The free functions
 * below format numbers and strings, and the writer uses them too.
 */
#include "spolecne/json_zapis.hpp"

#include "spolecne/nejkratsi_cislo.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zv {

namespace {

// Bytes that a JSON string cannot hold as they are.
constexpr auto needs_escape = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[static_cast<std::size_t>(c)] = true;
    // Bytes from 0x80 up stay unmarked, so UTF-8 text passes through unchanged.
    t['"'] = t['\\'] = true;
    return t;
}();

// Multiplying ones by a byte repeats it in all eight places; highs picks the top bit of each byte.
constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;

// Whether any of eight bytes is below 0x20, '"' or '\\'.
bool word_needs_escape(std::uint64_t x)
{
    // The XOR turns a byte into zero exactly where it equals the character sought.
    const std::uint64_t quote = x ^ (ones * '"'), backslash = x ^ (ones * '\\');
    // Subtracting sets the top bit of a byte below the bound, and the "& ~x" part drops bytes that
    // had it already. For a quote, 0x22 ^ 0x22 is 0, and 0 - 1 gives 0xFF. A borrow may mark a
    // neighbour wrongly, but it starts only at a byte that truly matches, so the yes or no is
    // exact.
    return (((x - ones * 0x20) & ~x) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
}

// Copies `s` to `out` when it needs no escapes, eight bytes at a time;
// returns the end of the copy, or null when an escape is needed.
char* copy_plain(std::string_view s, char* out)
{
    const char* from = s.data();
    const std::size_t n = s.size();
    // With n = 5 the head covers bytes 0 to 3 and the tail bytes 1 to 4.
    if (n >= 4 && n < 8) {
        // Keys are mostly this short: two overlapping four-byte words.
        std::uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        if (word_needs_escape(head | (std::uint64_t{tail} << 32)))
            return nullptr;
        std::memcpy(out, &head, 4);
        std::memcpy(out + n - 4, &tail, 4);
        return out + n;
    }
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (needs_escape[static_cast<unsigned char>(from[i])])
                return nullptr;
            out[i] = from[i];
        }
        return out + n;
    }
    std::uint64_t x;
    // With n = 20 the loop copies bytes 0 to 15, and the final word covers 12 to 19. When null is
    // returned, `out` may already hold part of the text, so the caller must not count it.
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
        std::memcpy(&x, from + i, 8);
        if (word_needs_escape(x))
            return nullptr;
        std::memcpy(out + i, &x, 8);
    }
    // The last word overlaps the one before it.
    std::memcpy(&x, from + n - 8, 8);
    if (word_needs_escape(x))
        return nullptr;
    std::memcpy(out + n - 8, &x, 8);
    return out + n;
}

} // namespace

void JsonWriter::open(char bracket)
{
    char* p = comma(room(2));
    *p++ = bracket;
    commit(p);
    ++m_depth;
    // The first element in the new container takes no comma.
    m_comma_due = false;
}

void JsonWriter::close(char bracket)
{
    char* p = room(1);
    *p++ = bracket;
    commit(p);
    if (m_depth > 0)
        --m_depth;
    // Runs after the depth has dropped, so a comma becomes due only if another container is still
    // open around this one.
    after_value();
}

void JsonWriter::put_literal(std::string_view text)
{
    // The extra byte is for the comma. The text must fit the stage together with it.
    char* p = comma(room(text.size() + 1));
    commit(std::copy(text.begin(), text.end(), p));
}

void JsonWriter::put_quoted(std::string_view text, bool with_colon)
{
    if (text.size() <= short_token) {
        // Four bytes beyond the text: a comma, two quotes and a colon.
        char* p = comma(room(text.size() + 4));
        *p++ = '"';
        if (char* end = copy_plain(text, p)) {
            *end++ = '"';
            if (with_colon)
                *end++ = ':';
            commit(end);
            return;
        }
    }
    // A failed short copy was never committed, so its comma does not count and is written here
    // anew. The flush must come before the append, or the staged bytes would land after this
    // string.
    commit(comma(room(1)));
    flush();
    append_json_string(m_out, text);
    if (with_colon)
        m_out.push_back(':');
}

JsonWriter& JsonWriter::begin_object()
{
    open('{');
    return *this;
}

JsonWriter& JsonWriter::end_object()
{
    close('}');
    return *this;
}

JsonWriter& JsonWriter::begin_array()
{
    open('[');
    return *this;
}

JsonWriter& JsonWriter::end_array()
{
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    put_quoted(name, true);
    // The value after the colon must not get a comma; the one before the key has been written by
    // then.
    m_comma_due = false;
    return *this;
}

JsonWriter& JsonWriter::null()
{
    put_literal("null");
    after_value();
    return *this;
}

JsonWriter& JsonWriter::value(bool v)
{
    put_literal(v ? "true" : "false");
    after_value();
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t v)
{
    // Room for a comma and the longest 64-bit integer, 20 characters. The end p + 23 stays inside
    // the room even when the comma took one byte.
    char* p = comma(room(24));
    commit(std::to_chars(p, p + 23, v).ptr);
    after_value();
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t v)
{
    char* p = comma(room(24));
    commit(std::to_chars(p, p + 23, v).ptr);
    after_value();
    return *this;
}

JsonWriter& JsonWriter::value(double v)
{
    char* p = comma(room(json_double_max_chars + 1));
    commit(write_json_double(p, v));
    after_value();
    return *this;
}

JsonWriter& JsonWriter::value(float v)
{
    put_literal(format_json_float(v));
    after_value();
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view v)
{
    put_quoted(v, false);
    after_value();
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json)
{
    commit(comma(room(1)));
    // Puts the staged bytes ahead of the inserted text, which may be longer than the stage.
    flush();
    m_out += json;
    after_value();
    return *this;
}

char* write_json_double(char* out, double v)
{
    auto put = [&out](std::string_view text) { out = std::copy(text.begin(), text.end(), out); };
    if (!std::isfinite(v)) {
        put("null");
        return out;
    }
    if (v == 0) {
        // Negative zero also equals 0, so the sign is asked for separately to read back as the
        // same value.
        put(std::signbit(v) ? "-0.0" : "0.0");
        return out;
    }

    if (std::signbit(v)) {
        *out++ = '-';
        // shortest_decimal masks the sign bit out, so the minus is written here.
        v = -v;
    }
    const ShortestDecimal shortest = shortest_decimal(v);
    char digits[24];
    const int length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, shortest.digits).ptr - digits);
    // The power of ten of the first digit. For 2000.0 the digits are 2 with exponent 3, so exp10
    // is 3 and point is 4.
    const int exp10 = shortest.exponent + length - 1;
    const std::string_view all(digits, static_cast<std::size_t>(length));

    // Same layout rules as the common shortest-float writers: plain decimal
    // for decimal exponents -5..15, scientific without '+' otherwise.
    int point = exp10 + 1; // the decimal point stands after this many digits
    if (point > 0 && point <= 16) {
        // No digits are left for the fraction: 2000.0 is "2", three zeros and ".0", which keeps it
        // readable as a float. Otherwise 12.5, with digits 125 and point 2, is split into "12" and
        // "5".
        if (length <= point) {
            put(all);
            out = std::fill_n(out, point - length, '0');
            put(".0");
        } else {
            put(all.substr(0, static_cast<std::size_t>(point)));
            *out++ = '.';
            put(all.substr(static_cast<std::size_t>(point)));
        }
    } else if (point <= 0 && point > -5) {
        // For 0.00001 point is -4, giving four zeros and then the digit; 0.000001 has point -5 and
        // becomes "1e-6".
        put("0.");
        out = std::fill_n(out, -point, '0');
        put(all);
    } else {
        *out++ = digits[0];
        // A single digit takes no decimal point, as in "1e21".
        if (length > 1) {
            *out++ = '.';
            put(all.substr(1));
        }
        *out++ = 'e';
        out = std::to_chars(out, out + 8, point - 1).ptr;
    }
    return out;
}

void append_json_double(std::string& out, double v)
{
    char text[json_double_max_chars];
    out.append(text, static_cast<std::size_t>(write_json_double(text, v) - text));
}

std::string format_json_double(double v)
{
    std::string out;
    append_json_double(out, v);
    return out;
}

std::string format_json_float(float v)
{
    if (!std::isfinite(v))
        return "null";
    // The float's shortest digits (at most 9) read as a double give back exactly
    // those digits as that double's shortest form.
    char buf[32];
    // Without a precision, to_chars gives the fewest digits that read back as this float.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    (void)ec;
    double widened = 0;
    std::from_chars(buf, end, widened, std::chars_format::scientific);
    return format_json_double(widened);
}

void append_json_string(std::string& out, std::string_view s)
{
    out.push_back('"');
    // Start of the run not copied yet. For a"b the quote at index 1 first copies "a", then adds
    // its escape and moves the start to 2; "b" is copied after the loop.
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (!needs_escape[c])
            continue;
        // Runs of ordinary characters are copied at once; this is the writer's hot loop.
        out.append(s, plain_from, i - plain_from);
        plain_from = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        }
        }
    }
    out.append(s, plain_from, s.size() - plain_from);
    out.push_back('"');
}

std::string quote_json_string(std::string_view s)
{
    std::string out;
    append_json_string(out, s);
    return out;
}

} // namespace zv
