#include "spolecne/json_zapis.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zv {

void JsonWriter::before_value()
{
    if (m_after_key) {
        m_after_key = false;
        return;
    }
    if (!m_has_element.empty()) {
        if (m_has_element.back())
            m_out.push_back(',');
        m_has_element.back() = true;
    }
}

JsonWriter& JsonWriter::begin_object()
{
    before_value();
    m_out.push_back('{');
    m_has_element.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::end_object()
{
    m_out.push_back('}');
    m_has_element.pop_back();
    return *this;
}

JsonWriter& JsonWriter::begin_array()
{
    before_value();
    m_out.push_back('[');
    m_has_element.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::end_array()
{
    m_out.push_back(']');
    m_has_element.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    before_value();
    append_json_string(m_out, name);
    m_out.push_back(':');
    m_after_key = true;
    return *this;
}

JsonWriter& JsonWriter::null()
{
    before_value();
    m_out += "null";
    return *this;
}

JsonWriter& JsonWriter::value(bool v)
{
    before_value();
    m_out += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t v)
{
    before_value();
    m_out += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t v)
{
    before_value();
    m_out += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::value(double v)
{
    before_value();
    m_out += format_json_double(v);
    return *this;
}

JsonWriter& JsonWriter::value(float v)
{
    before_value();
    m_out += format_json_float(v);
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view v)
{
    before_value();
    append_json_string(m_out, v);
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json)
{
    before_value();
    m_out += json;
    return *this;
}

std::string format_json_double(double v)
{
    if (!std::isfinite(v))
        return "null";
    if (v == 0)
        return std::signbit(v) ? "-0.0" : "0.0";

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+03".
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    (void)ec;
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));

    std::string out;
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    auto e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.')
            digits.push_back(c);
    int exp10 = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

    // Same layout rules as the common shortest-float writers: plain decimal
    // for decimal exponents -5..15, scientific without '+' otherwise.
    int length = static_cast<int>(digits.size());
    int point = exp10 + 1; // position of the decimal point after the first `point` digits
    if (point > 0 && point <= 16) {
        if (length <= point) {
            out += digits;
            out.append(static_cast<std::size_t>(point - length), '0');
            out += ".0";
        } else {
            out.append(digits, 0, static_cast<std::size_t>(point));
            out.push_back('.');
            out.append(digits, static_cast<std::size_t>(point));
        }
    } else if (point <= 0 && point > -5) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.push_back(digits[0]);
        if (length > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('e');
        out += std::to_string(point - 1);
    }
    return out;
}

std::string format_json_float(float v)
{
    if (!std::isfinite(v))
        return "null";
    // The float's shortest digits (at most 9) read as a double give back exactly
    // those digits as that double's shortest form.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    (void)ec;
    double widened = 0;
    std::from_chars(buf, end, widened, std::chars_format::scientific);
    return format_json_double(widened);
}

void append_json_string(std::string& out, std::string_view s)
{
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

std::string quote_json_string(std::string_view s)
{
    std::string out;
    append_json_string(out, s);
    return out;
}

} // namespace zv
