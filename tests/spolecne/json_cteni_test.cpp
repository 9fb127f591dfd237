/*
 * Checks a JSON reader that is stricter than the library's plain parser: it refuses repeated keys,
 * a byte-order mark and nesting beyond a limit. Good text must give the same value as the library.
 * In report mode repeats are not errors but come back as a list of paths, which repeated_key_in
 * then searches for a given object.
 */
#include "spolecne/json_cteni.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

TEST(StrictJson, ReadsValuesLikeTheLibrary)
{
    const char* text = R"({"a":[1,-2,18446744073709551615,0.5,"x\u00e9",true,null,{}],"b":{"c":[]}})";
    auto r = read_strict_json(text);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().value, nlohmann::json::parse(text));
    // 18446744073709551615 doesn't fit a signed 64-bit number, so it must be kept as unsigned and
    // not turned into a float.
    EXPECT_TRUE(r.value().value["a"][2].is_number_unsigned());
    EXPECT_TRUE(r.value().value["a"][1].is_number_integer());
    EXPECT_TRUE(r.value().repeated_keys.empty());

    // A bare number is a whole document too, and white space around it is allowed.
    auto scalar = read_strict_json(" \n42\t ");
    ASSERT_TRUE(scalar.ok());
    EXPECT_EQ(scalar.value().value, 42);
}

TEST(StrictJson, RejectsWhatThePlainParserWouldLetThrough)
{
    struct Case {
        const char* name;
        std::string text;
        const char* message_part;
    };
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF{}", "byte-order mark"},
        {"text after the value", "{} x", "syntax error"},
        {"second value", "[1] [2]", "syntax error"},
        {"repeated key", R"({"dps":true,"dps":false})", "duplicate field `dps`"},
        {"repeated nested key", R"({"a":[{"k":1,"k":1}]})", "duplicate field `k`"},
        {"empty text", "", "syntax error"},
        {"truncated", R"({"a":)", "syntax error"},
        {"ill-formed UTF-8 in a string", "[\"a\xC3(\"]", "UTF-8"},
        {"single quotes", "{'a':1}", "syntax error"},
    };
    for (const Case& c : cases) {
        auto r = read_strict_json(c.text);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().kind, ErrorKind::Parse) << c.name;
        EXPECT_NE(r.error().message.find(c.message_part), std::string::npos) << c.name << ": " << r.error().message;
        // The library starts its exception texts with this marker; it must not show up in the
        // messages given to callers.
        EXPECT_EQ(r.error().message.find("[json.exception"), std::string::npos) << c.name;
    }
}

TEST(StrictJson, DepthIsBoundedAtTheLimit)
{
    // A depth of 2 gives "[[]]", so the number passed is exactly the count of open arrays at the
    // deepest point.
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    StrictJsonRules rules;
    rules.max_depth = 5;
    EXPECT_TRUE(read_strict_json(nested(5), rules).ok());
    auto deep = read_strict_json(nested(6), rules);
    ASSERT_FALSE(deep.ok());
    EXPECT_NE(deep.error().message.find("deeper than 5"), std::string::npos);

    // The default bound stops a stack-exhausting text without crashing.
    EXPECT_FALSE(read_strict_json(nested(100000)).ok());
}

TEST(StrictJson, ReportModeKeepsTheLaterValueAndListsEveryRepeat)
{
    StrictJsonRules rules;
    rules.repeated_keys = RepeatedKeys::Report;
    // Three values for x give one entry in the list, and the last value, 3, stays. The slash in
    // the key a/b is written as ~1, as in a JSON pointer, so that it can't be taken for a level.
    auto r = read_strict_json(R"({"funkce":{"dps":true,"dps":false,"a/b":1,"a/b":2},"x":1,"x":2,"x":3,"l":[{"q":0,"q":1}]})", rules);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().value["funkce"]["dps"], false);
    EXPECT_EQ(r.value().value["x"], 3);
    EXPECT_EQ(r.value().repeated_keys,
        (std::vector<std::string>{"/funkce/dps", "/funkce/a~1b", "/x", "/l/0/q"}));

    // The path names the object and the answer is the first repeated key directly inside it. The
    // empty path is the root, which skips /funkce/dps and finds x. "/l" finds nothing because q
    // lies one level deeper, and "/fun" finds nothing because a path must match whole segments.
    EXPECT_EQ(repeated_key_in(r.value().repeated_keys, "/funkce"), "dps");
    EXPECT_EQ(repeated_key_in(r.value().repeated_keys, ""), "x");
    EXPECT_EQ(repeated_key_in(r.value().repeated_keys, "/l/0"), "q");
    EXPECT_EQ(repeated_key_in(r.value().repeated_keys, "/l"), "");
    EXPECT_EQ(repeated_key_in(r.value().repeated_keys, "/fun"), "");
}

} // namespace
} // namespace zv
