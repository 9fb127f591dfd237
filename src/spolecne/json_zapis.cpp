#include "spolecne/json_zapis.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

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
    char text[24];
    m_out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t v)
{
    before_value();
    char text[24];
    m_out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    return *this;
}

JsonWriter& JsonWriter::value(double v)
{
    before_value();
    append_json_double(m_out, v);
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

void append_json_double(std::string& out, double v)
{
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0) {
        out += std::signbit(v) ? "-0.0" : "0.0";
        return;
    }

    // Shortest round-trip digits in scientific form, e.g. "-1.2345e+03".
    char sci[64];
    auto end = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific).ptr;
    const char* p = sci;
    if (*p == '-') {
        out.push_back('-');
        ++p;
    }
    char digits[32];
    int length = 0;
    const char* e = p;
    for (; e < end && *e != 'e'; ++e)
        if (*e != '.')
            digits[length++] = *e;
    int exp10 = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exp10);

    // Same layout rules as the common shortest-float writers: plain decimal
    // for decimal exponents -5..15, scientific without '+' otherwise.
    int point = exp10 + 1; // the decimal point stands after this many digits
    if (point > 0 && point <= 16) {
        if (length <= point) {
            out.append(digits, static_cast<std::size_t>(length));
            out.append(static_cast<std::size_t>(point - length), '0');
            out += ".0";
        } else {
            out.append(digits, static_cast<std::size_t>(point));
            out.push_back('.');
            out.append(digits + point, static_cast<std::size_t>(length - point));
        }
    } else if (point <= 0 && point > -5) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out.append(digits, static_cast<std::size_t>(length));
    } else {
        out.push_back(digits[0]);
        if (length > 1) {
            out.push_back('.');
            out.append(digits + 1, static_cast<std::size_t>(length - 1));
        }
        out.push_back('e');
        char exp_text[8];
        auto exp_end = std::to_chars(exp_text, exp_text + sizeof exp_text, point - 1).ptr;
        out.append(exp_text, exp_end);
    }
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
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    (void)ec;
    double widened = 0;
    std::from_chars(buf, end, widened, std::chars_format::scientific);
    return format_json_double(widened);
}

void append_json_string(std::string& out, std::string_view s)
{
    out.push_back('"');
    std::size_t plain_from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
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
