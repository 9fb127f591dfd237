#include "spolecne/zamek.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zv {
namespace {

TEST(Locked, StoresAndCopiesWhileHealthy)
{
    Locked<std::string> l("a");
    EXPECT_TRUE(l.store("b"));
    EXPECT_EQ(l.copy(), std::optional<std::string>("b"));
    EXPECT_EQ(l.with([](std::string& s) { return s.size(); }), std::optional<std::size_t>(1));
    EXPECT_FALSE(l.is_poisoned());
}

TEST(Locked, ThrowInsideThePoisonsItForGood)
{
    Locked<int> l(1);
    EXPECT_THROW(l.with([](int& v) { v = 2; throw std::runtime_error("half done"); }), std::runtime_error);
    EXPECT_TRUE(l.is_poisoned());

    // Stores and copies are skipped from now on.
    EXPECT_FALSE(l.store(5));
    EXPECT_FALSE(l.copy().has_value());
    EXPECT_FALSE(l.with([](int&) {}));

    // A reader that must see the value anyway gets the half-changed one.
    EXPECT_EQ(l.with_even_if_poisoned([](int& v) { return v; }), 2);
    EXPECT_TRUE(l.is_poisoned());
}

} // namespace
} // namespace zv
