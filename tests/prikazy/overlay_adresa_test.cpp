/*
 * Tests how an overlay's address is derived from the address of a window that is already open. The
 * scheme, host and port are kept, while path, query and fragment are replaced. A base without an
 * authority gives no result.
 */
#include "prikazy/overlay_adresa.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(OverlayAddress, KeepsTheOriginAndReplacesPathAndQuery)
{
    struct Case {
        std::string base, id, url;
    };
    // The id goes into the query as it is, so "&" and "=" pass through, while blanks, "#" and
    // letters outside ASCII are percent-encoded. The apostrophe depends on the scheme: kept for
    // zv, %27 for https. The scheme is lowercased, but the host of plain http keeps its case.
    for (const Case& c : std::vector<Case>{
             {"zv://localhost/", "boj", "zv://localhost/overlay?id=boj"},
             {"zv://localhost/historie?x=1#top", "mapa", "zv://localhost/overlay?id=mapa"},
             {"http://127.0.0.1:1420/a/b", "poe2-krok", "http://127.0.0.1:1420/overlay?id=poe2-krok"},
             {"HTTP://Host", "x", "http://Host/overlay?id=x"},
             {"zv://localhost/", "a b#c", "zv://localhost/overlay?id=a%20b%23c"},
             {"zv://localhost/", "š<\"'>", "zv://localhost/overlay?id=%C5%A1%3C%22'%3E"},
             {"https://h/", "'", "https://h/overlay?id=%27"},
             {"zv://localhost/", "a&b=c", "zv://localhost/overlay?id=a&b=c"},
         }) {
        auto r = resolve_path_and_query(c.base, "/overlay", "id=" + c.id);
        ASSERT_TRUE(r) << c.base;
        EXPECT_EQ(r.value(), c.url);
    }
}

TEST(OverlayAddress, BasesWithoutAnAuthorityFail)
{
    // The last two fail over the scheme: "localhost/" has none, and a scheme may not begin with a
    // digit.
    for (std::string base : {"", "about:blank", "data:text/html,x", "localhost/", "1zv://x/"})
        EXPECT_FALSE(resolve_path_and_query(base, "/overlay", "id=x")) << base;
}

} // namespace
} // namespace zv
