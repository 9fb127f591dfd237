/*
 * Tests when a change of region recomputes the pet view from the saved collection. One file gives
 * different totals per region, so the total shows whether a rebuild took place.
 */
#include "prikazy/prikazy_boj.hpp"

#include "podpora/docasna_slozka.hpp"
#include "stav/boj.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(BojRegion, RebuildsThePetViewFromTheSavedCollectionOnlyWhileNoCaptureRuns)
{
    test::TempFolder folder;
    folder.write("pety-sbirka.json", R"({"12":[3,0]})");
    Boj boj(BojSetup{folder / "nahravky-boje", folder / "historie-boje.json", std::nullopt, std::nullopt});

    (void)prikazy::boj_region(boj, "kr");
    // Folds a failed copy and a view not yet built into one empty optional.
    auto view = boj.pet_view->copy().value_or(std::nullopt);
    ASSERT_TRUE(view);
    // The saved entry counts as 300 with none at the maximum for "kr", and as 200 with one at the
    // maximum for "eu" further down.
    EXPECT_EQ(view->sbirka_celkem, 300u);
    EXPECT_EQ(view->na_max, 0u);

    // An unreadable file keeps the view it had.
    folder.write("pety-sbirka.json", "[]");
    (void)prikazy::boj_region(boj, "eu");
    view = boj.pet_view->copy().value_or(std::nullopt);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->sbirka_celkem, 300u);
    EXPECT_FALSE(boj.region_flag->load());

    // While a capture runs the processing thread owns the view.
    folder.write("pety-sbirka.json", R"({"12":[3,0]})");
    // The file is valid again, so only the running flag can hold the total at 300. Once it is
    // cleared, the same call gives 200.
    boj.running->store(true);
    (void)prikazy::boj_region(boj, "eu");
    view = boj.pet_view->copy().value_or(std::nullopt);
    EXPECT_EQ(view->sbirka_celkem, 300u);
    boj.running->store(false);
    (void)prikazy::boj_region(boj, "eu");
    view = boj.pet_view->copy().value_or(std::nullopt);
    EXPECT_EQ(view->sbirka_celkem, 200u);
    EXPECT_EQ(view->na_max, 1u);
}

} // namespace
} // namespace zv
