/*
 * Checks a cursor that walks through JSON text and the helpers that read typed values from it.
 * Opening validates the whole text, so a fault deep inside is reported before the first read. To
 * read an object, the opening brace is taken first, then a key and its value in turn until no key
 * is left. The tests check ok() before they use a value.
 */
#include "boj/katalogy/json_kurzor.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace zv {
namespace {

// ok with an empty value means that the text held null, which is not the same as a failed read.
struct OptionalStringCase {
    const char* text;
    bool ok;
    std::optional<std::string> value;
};

TEST(ReadOptionalJsonString, NullStringOrTypeError)
{
    // The string cases check decoding to UTF-8: the escaped pair d83d de00 becomes one four-byte
    // character. One expected text is split into two literals because the d of dlo would otherwise
    // be read as part of the hex escape before it.
    const OptionalStringCase cases[] = {
        {"null", true, std::nullopt},
        {"  \n\tnull", true, std::nullopt},
        {R"("Black Dragon")", true, "Black Dragon"},
        {R"(  "x")", true, "x"},
        {R"("")", true, ""},
        {R"("J\u00eddlo \"a\" \\ \/ \n")", true, "J\xC3\xAD" "dlo \"a\" \\ / \n"},
        {R"("\ud83d\ude00")", true, "\xF0\x9F\x98\x80"},
        {"0", false, std::nullopt},
        {"false", false, std::nullopt},
        {"[]", false, std::nullopt},
        {R"(["x"])", false, std::nullopt},
        {R"({"a": "x"})", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto cursor = JsonCursor::open(c.text);
        ASSERT_TRUE(cursor.ok());
        auto read = read_optional_json_string(cursor.value());
        ASSERT_EQ(read.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(read.value(), c.value);
        }

        // The overload for a parsed nlohmann value must give the same answers as the cursor.
        auto parsed = read_optional_json_string(nlohmann::json::parse(c.text));
        ASSERT_EQ(parsed.ok(), c.ok);
        if (c.ok) {
            EXPECT_EQ(parsed.value(), c.value);
        }
    }
}

TEST(JsonCursor, AcceptsOneValueWithTrailingWhitespaceOnly)
{
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"{}", true},
        {" {} \r\n\t ", true},
        {"{} x", false},
        {"{}{}", false},
        {"{},", false},
        {"", false},
        {"   ", false},
        {"{", false},
        {R"({"a":1,})", false},
        {"{} // note", false},
        {"/* note */ {}", false},
        {"\xEF\xBB\xBF{}", false},       // byte-order mark
        {"{\"a\":\"\xC3\"}", false},     // truncated UTF-8 in a string
        {R"({"a":"\ud800"})", false},    // lone surrogate
        {"{\"a\":\"\x01\"}", false},     // raw control character
        {"{\"a\":01}", false},
        {"{\"a\":NaN}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(JsonCursor::open(c.text).ok(), c.ok);
    }
}

TEST(JsonCursor, SkipsNestedValuesWhole)
{
    auto cursor = JsonCursor::open(R"({"a": {"b": [1, {"c": [[]]}, "d"], "e": null}, "f": "g"})");
    ASSERT_TRUE(cursor.ok());
    JsonCursor& c = cursor.value();
    ASSERT_TRUE(expect_json(c, JsonKind::BeginObject).ok());
    auto a = read_json_key(c);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value(), std::optional<std::string>("a"));
    // One call passes over the whole value of a, nested arrays and objects included, so the next
    // key is f and not b or c.
    ASSERT_TRUE(skip_json_value(c).ok());
    auto f = read_json_key(c);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.value(), std::optional<std::string>("f"));
    auto g = read_json_string(c);
    ASSERT_TRUE(g.ok());
    EXPECT_EQ(g.value(), "g");
    auto end = read_json_key(c);
    // At the closing brace the key read succeeds but holds no key, which tells the end of the
    // object from an error.
    ASSERT_TRUE(end.ok());
    EXPECT_FALSE(end.value().has_value());
    EXPECT_TRUE(c.at_end());
    // With the text used up there is no value to skip, and that counts as an error.
    EXPECT_FALSE(skip_json_value(c).ok());
}

TEST(JsonCursor, NumberForms)
{
    struct Case {
        const char* text;
        std::optional<std::uint32_t> u32;
        std::optional<double> number;
    };
    // The unsigned read goes by the spelling, so 1.0 and 1e3 fail although they are whole, while
    // -0 passes as 0. The double read takes each number form listed here, even 2 to the power of
    // 64, which no 64-bit integer can hold.
    const Case cases[] = {
        {"0", 0u, 0.0},
        {"1002", 1002u, 1002.0},
        {"4294967295", 4'294'967'295u, 4294967295.0},
        {"4294967296", std::nullopt, 4294967296.0},
        {"18446744073709551616", std::nullopt, 18446744073709551616.0},
        {"-5", std::nullopt, -5.0},
        {"-0", 0u, 0.0},
        {"1002.5", std::nullopt, 1002.5},
        {"1.0", std::nullopt, 1.0},
        {"1e3", std::nullopt, 1000.0},
        {"12.5", std::nullopt, 12.5},
        {R"("7")", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto a = JsonCursor::open(c.text);
        ASSERT_TRUE(a.ok());
        auto u = read_json_u32(a.value());
        ASSERT_EQ(u.ok(), c.u32.has_value());
        if (c.u32) {
            EXPECT_EQ(u.value(), *c.u32);
        }

        auto b = JsonCursor::open(c.text);
        ASSERT_TRUE(b.ok());
        auto d = read_json_number(b.value());
        ASSERT_EQ(d.ok(), c.number.has_value());
        if (c.number) {
            EXPECT_DOUBLE_EQ(d.value(), *c.number);
        }
    }
}

TEST(NextJsonField, GivesKnownMembersInTextOrderSkippingOthersWhole)
{
    auto cursor = JsonCursor::open(R"({"x": [1, {"a": 2}], "b": 7, "y": {"a": [3]}, "a": "t"})");
    ASSERT_TRUE(cursor.ok());
    JsonCursor& c = cursor.value();
    ASSERT_TRUE(expect_json(c, JsonKind::BeginObject).ok());
    const std::string_view fields[] = {"a", "b"};
    // seen carries the duplicate check from call to call, with one flag per entry of fields, so it
    // must start out false and serve a single object.
    bool seen[2] = {};

    auto first = next_json_field(c, fields, seen);
    ASSERT_TRUE(first.ok() && first.value());
    // The result is a position in fields, not in the text: b is met first but is entry 1. The a
    // inside x was skipped with its parent and does not count.
    EXPECT_EQ(*first.value(), 1u);
    // The value has to be consumed before the next call, which looks for a key or the closing
    // brace.
    EXPECT_EQ(read_json_u32(c).value_or(0), 7u);
    auto second = next_json_field(c, fields, seen);
    ASSERT_TRUE(second.ok() && second.value());
    EXPECT_EQ(*second.value(), 0u);
    EXPECT_EQ(read_json_string(c).value_or(""), "t");
    auto end = next_json_field(c, fields, seen);
    ASSERT_TRUE(end.ok());
    EXPECT_FALSE(end.value());
    EXPECT_TRUE(c.at_end());
}

TEST(NextJsonField, AKnownNameGivenTwiceFailsNamingIt)
{
    auto cursor = JsonCursor::open(R"({"b": 1, "b": 2})");
    ASSERT_TRUE(cursor.ok());
    JsonCursor& c = cursor.value();
    ASSERT_TRUE(expect_json(c, JsonKind::BeginObject).ok());
    const std::string_view fields[] = {"a", "b"};
    bool seen[2] = {};
    ASSERT_TRUE(next_json_field(c, fields, seen).ok());
    ASSERT_TRUE(read_json_u32(c).ok());
    // The first call marked b in seen, so meeting b again fails here.
    auto again = next_json_field(c, fields, seen);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, ErrorKind::Parse);
    EXPECT_EQ(again.error().message, "duplicate field b");
}

} // namespace
} // namespace zv
