/*
 * Checks a JSON writer that builds its text call by call, along with the number and string
 * formatters behind it. Short cases fix the exact output, and reading floats back shows that no
 * precision is lost. Strings are compared with a plain escaper written in the test, over each byte
 * from 1 to 255. A long document at the end shows that reading the text midway doesn't disturb the
 * writing.
 */
#include "spolecne/json_zapis.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <limits>

namespace zv {
namespace {

TEST(JsonWriter, KeepsMemberOrderAndWritesNulls)
{
    JsonWriter w;
    w.begin_object()
        .member("zeta", 1)
        .member("alfa", std::optional<int>{})
        .key("seznam").begin_array().value(true).null().begin_object().end_object().end_array()
        .member("text", "a\"b")
        .end_object();
    // An empty optional still writes its key, with null as the value. Members keep the order of
    // the calls and are not sorted.
    EXPECT_EQ(w.text(), R"({"zeta":1,"alfa":null,"seznam":[true,null,{}],"text":"a\"b"})");
}

TEST(JsonWriter, IntegersAtTheirLimits)
{
    JsonWriter w;
    // The first value fits only an unsigned 64-bit number, the second only a signed one, so
    // neither may pass through the other type.
    w.begin_array()
        .value(std::numeric_limits<std::uint64_t>::max())
        .value(std::numeric_limits<std::int64_t>::min())
        .end_array();
    EXPECT_EQ(w.text(), "[18446744073709551615,-9223372036854775808]");
}

TEST(JsonWriter, FloatForms)
{
    struct Case { double v; const char* text; };
    // Whole values keep a ".0" so that they still read as floats. Plain notation is used up to
    // 1e15 and down to 0.00001; 1e16 and 0.000001 already get an exponent. JSON has no form for
    // NaN or infinity, so they become null.
    const Case cases[] = {
        {0.1, "0.1"},
        {1e21, "1e21"},
        {5e-324, "5e-324"},
        {2000.0, "2000.0"},
        {0.0, "0.0"},
        {-1.5, "-1.5"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {123456.789, "123456.789"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_json_double(c.v), c.text) << c.text;
}

TEST(JsonWriter, FloatTextReadsBackTheSameValue)
{
    // 9007199254740993 is 2^53 + 1 and has no double of its own. The literal already rounds to
    // 9007199254740992, and it is this value that must come back.
    for (double v : {0.3, 1.0 / 3.0, 2.5e-8, 6.02214076e23, 9007199254740993.0, 4.9e-300}) {
        auto text = format_json_double(v);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
    }
}

TEST(JsonWriter, SinglePrecisionFloatsUseTheirOwnShortestForm)
{
    struct Case { float v; const char* text; };
    // Widened to double, 0.1f would print as 0.10000000149011612, so floats need digits chosen for
    // their own precision. 1e-45f is the smallest float above zero.
    const Case cases[] = {
        {0.1f, "0.1"},
        {-3.25f, "-3.25"},
        {16777216.0f, "16777216.0"},
        {1e-7f, "1e-7"},
        {3.4028235e38f, "3.4028235e38"},
        {1e-45f, "1e-45"},
        {0.0f, "0.0"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_json_float(c.v), c.text) << c.text;
        JsonWriter w;
        // The writer has to pick its float overload here; going through double would give the
        // longer digits.
        w.value(c.v);
        EXPECT_EQ(w.text(), c.text);
    }
    for (float v : {0.3f, 1.0f / 3.0f, 123.456f, 7.0e-30f}) {
        auto text = format_json_float(v);
        float back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, v) << text;
    }
}

TEST(JsonWriter, StringEscapes)
{
    EXPECT_EQ(quote_json_string(std::string("\n\t\r\b\f\\/\x01\x1f")), R"("\n\t\r\b\f\\/\u0001\u001f")");
    // Non-ASCII text passes through as UTF-8.
    EXPECT_EQ(quote_json_string("čtení"), "\"čtení\"");
}

// Each byte in turn at each position of short and long texts, as key and as
// value: the writer's quick path must escape exactly what the plain rules do.
TEST(JsonWriter, EscapesAnyByteAtAnyPosition)
{
    // Works byte by byte with no shortcut, so it can serve as the yardstick. Bytes from 0x80 up
    // are copied unchanged, even where they are not valid UTF-8.
    auto expected = [](std::string_view s) {
        std::string out = "\"";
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
                    // The escape has six characters and a closing zero, which fit into the eight
                    // bytes.
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\u%04x", c);
                    out += esc;
                } else {
                    out.push_back(static_cast<char>(c));
                }
            }
        }
        return out + "\"";
    };
    // The lengths lie just below, at and just above 8 and 256, with 16 and 17 between, where a
    // writer that works in blocks changes its path. At length 1 all three positions are 0.
    for (std::size_t length : {1u, 7u, 8u, 9u, 16u, 17u, 255u, 256u, 257u, 300u}) {
        for (int byte = 1; byte < 256; ++byte) {
            for (std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(byte);
                JsonWriter w;
                // The extra member shows that the writer goes on correctly after the escaped text.
                w.begin_object().member(text, text).member("n", 1).end_object();
                const auto q = expected(text);
                ASSERT_EQ(w.text(), "{" + q + ":" + q + ",\"n\":1}") << "byte " << byte << " at " << at << " of " << length;
            }
        }
    }
}

// Records larger than the writer's internal buffer come out whole and in order.
TEST(JsonWriter, LargeRecordsComeOutWhole)
{
    JsonWriter w;
    std::string expected = "[";
    w.begin_array();
    for (int i = 0; i < 5000; ++i) {
        // The lengths run from 0 to 299 and start again, so records meet the buffer's edge at
        // shifting places.
        const std::string text(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26));
        w.begin_object().member("i", i).member("t", text).member("x", 0.5).end_object();
        if (i)
            expected += ',';
        expected += "{\"i\":" + std::to_string(i) + ",\"t\":\"" + text + "\",\"x\":0.5}";
        if (i == 2500) {
            // Reading the text midway leaves the writer usable.
            EXPECT_EQ(w.text(), expected);
        }
    }
    // Raw text counts as an array element, so the writer puts the comma before it.
    w.raw("{\"raw\":true}").end_array();
    expected += ",{\"raw\":true}]";
    EXPECT_EQ(w.text(), expected);
    EXPECT_EQ(w.take(), expected);
}

} // namespace
} // namespace zv
