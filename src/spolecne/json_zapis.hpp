#pragma once
// Compact JSON writer for everything the backend sends or stores. Members come
// out in the order they are written, so the caller's order is the wire order.
// Floats use the shortest text that reads back the same value; NaN and
// infinities become null.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

class JsonWriter {
public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view name);

    JsonWriter& null();
    JsonWriter& value(bool v);
    JsonWriter& value(std::int64_t v);
    JsonWriter& value(std::uint64_t v);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    JsonWriter& value(T v)
    {
        if constexpr (std::is_signed_v<T>)
            return value(static_cast<std::int64_t>(v));
        else
            return value(static_cast<std::uint64_t>(v));
    }
    JsonWriter& value(double v);
    // A 32-bit float takes the shortest text that reads back as the same float.
    JsonWriter& value(float v);
    JsonWriter& value(std::string_view v);
    JsonWriter& value(const char* v) { return value(std::string_view(v)); }
    JsonWriter& value(const std::string& v) { return value(std::string_view(v)); }

    template <typename T>
    JsonWriter& value(const std::optional<T>& v)
    {
        return v ? value(*v) : null();
    }

    // Inserts text that is already JSON (a serialised sub-record).
    JsonWriter& raw(std::string_view json);

    // key(name) followed by value(v).
    template <typename T>
    JsonWriter& member(std::string_view name, const T& v)
    {
        key(name);
        return value(v);
    }
    JsonWriter& null_member(std::string_view name) { key(name); return null(); }

    const std::string& text() const
    {
        flush();
        return m_out;
    }
    std::string take()
    {
        flush();
        return std::move(m_out);
    }

    // Room for a record of about this size, so a large one is not copied as it grows.
    void reserve(std::size_t bytes) { m_out.reserve(bytes); }

private:
    // The status record is written at every tick: tokens are assembled in a
    // small buffer and reach the string a few kilobytes at a time.
    static constexpr std::size_t stage_size = 4096;
    // Longer keys and strings, and those with escapes, go to the string directly.
    static constexpr std::size_t short_token = 256;

    char* room(std::size_t bytes)
    {
        if (m_staged + bytes > stage_size)
            flush();
        return m_stage + m_staged;
    }
    void commit(const char* end) { m_staged = static_cast<std::size_t>(end - m_stage); }
    void flush() const
    {
        m_out.append(m_stage, m_staged);
        m_staged = 0;
    }
    char* comma(char* p)
    {
        if (m_comma_due)
            *p++ = ',';
        return p;
    }
    void after_value() { m_comma_due = m_depth > 0; }
    void open(char bracket);
    void close(char bracket);
    void put_literal(std::string_view text);
    void put_quoted(std::string_view text, bool with_colon);

    mutable std::string m_out;
    mutable char m_stage[stage_size];
    mutable std::size_t m_staged = 0;
    int m_depth = 0;
    // Set after an element inside a container; cleared by an opening bracket and a key.
    bool m_comma_due = false;
};

// The shortest decimal text that reads back as `v`, in the form a standard
// writer uses: "0.1", "2000.0", "1e21", "5e-324", "-0.0"; "null" when not finite.
std::string format_json_double(double v);
void append_json_double(std::string& out, double v);
// Writes the same text at `out`, which has room for json_double_max_chars; returns its end.
inline constexpr std::size_t json_double_max_chars = 32;
char* write_json_double(char* out, double v);
// The same for a 32-bit value: 0.1f is "0.1", not the digits of its double widening.
std::string format_json_float(float v);

// `s` as a quoted JSON string with the standard escapes.
std::string quote_json_string(std::string_view s);
void append_json_string(std::string& out, std::string_view s);

} // namespace zv
