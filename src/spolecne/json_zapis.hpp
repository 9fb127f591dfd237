#pragma once
// Compact JSON writer for everything the backend sends or stores. Members come
// out in the order they are written, so the caller's order is the wire order.
// Floats use the shortest text that reads back the same value; NaN and
// infinities become null.

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    const std::string& text() const { return m_out; }
    std::string take() { return std::move(m_out); }

private:
    void before_value();

    std::string m_out;
    // One entry per open container: true once it holds an element.
    std::vector<bool> m_has_element;
    bool m_after_key = false;
};

// The shortest decimal text that reads back as `v`, in the form a standard
// writer uses: "0.1", "2000.0", "1e21", "5e-324", "-0.0"; "null" when not finite.
std::string format_json_double(double v);
void append_json_double(std::string& out, double v);
// The same for a 32-bit value: 0.1f is "0.1", not the digits of its double widening.
std::string format_json_float(float v);

// `s` as a quoted JSON string with the standard escapes.
std::string quote_json_string(std::string_view s);
void append_json_string(std::string& out, std::string_view s);

} // namespace zv
