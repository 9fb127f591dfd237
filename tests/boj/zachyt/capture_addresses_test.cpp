/*
 * Checks which adapter addresses are offered for capture and which own address is used for
 * counting, with small hand-made adapter lists in place of the host's real ones.
 */
#include "boj/zachyt/capture_addresses.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

NetworkAdapter adapter(std::string name, bool up, bool loopback, std::vector<Ipv4Address> addresses)
{
    return NetworkAdapter{std::move(name), up, loopback, std::move(addresses)};
}

TEST(CaptureAddresses, KeepsUpAdaptersInOrderSkipsLinkLocalAndEndsWithLoopback)
{
    std::vector<NetworkAdapter> adapters = {
        adapter("Ethernet", true, false, {{192, 168, 1, 20}, {10, 0, 0, 5}}),
        adapter("Wi-Fi (vypnuto)", false, false, {{192, 168, 50, 2}}),
        adapter("Loopback Pseudo-Interface 1", true, true, {{127, 0, 0, 1}}),
        adapter("APIPA", true, false, {{169, 254, 3, 4}}),
        adapter("VPN", true, false, {{169, 253, 0, 1}, {169, 254, 0, 1}, {170, 254, 0, 1}}),
        adapter("", true, false, {{172, 16, 0, 1}}),
    };
    auto chosen = choose_capture_addresses(adapters);
    std::vector<std::pair<std::string, Ipv4Address>> got;
    for (const auto& c : chosen)
        got.emplace_back(c.name, c.address);
    // The loopback adapter's address appears once, last, under the fixed name "loopback" and not
    // under the adapter's own name.
    std::vector<std::pair<std::string, Ipv4Address>> expected = {
        {"Ethernet", {192, 168, 1, 20}}, {"Ethernet", {10, 0, 0, 5}}, {"VPN", {169, 253, 0, 1}},
        {"VPN", {170, 254, 0, 1}},       {"", {172, 16, 0, 1}},       {"loopback", {127, 0, 0, 1}},
    };
    EXPECT_EQ(got, expected);
}

TEST(CaptureAddresses, AHostWithoutUsableAdaptersStillGetsTheLoopbackEntry)
{
    // Covers an empty list, and a list where one adapter is up without addresses and the other has
    // an address but is down.
    for (const auto& adapters : {std::vector<NetworkAdapter>{},
                                 std::vector<NetworkAdapter>{adapter("eth0", true, false, {}),
                                                             adapter("eth1", false, false, {{10, 1, 1, 1}})}}) {
        auto chosen = choose_capture_addresses(adapters);
        ASSERT_EQ(chosen.size(), 1u);
        EXPECT_EQ(chosen[0].name, "loopback");
        EXPECT_EQ(chosen[0].address, (Ipv4Address{127, 0, 0, 1}));
    }
}

TEST(CaptureAddresses, AddressesOf127CountNothing)
{
    EXPECT_EQ(own_address_for_counting({127, 0, 0, 1}), (Ipv4Address{0, 0, 0, 0}));
    EXPECT_EQ(own_address_for_counting({127, 5, 6, 7}), (Ipv4Address{0, 0, 0, 0}));
    EXPECT_EQ(own_address_for_counting({128, 0, 0, 1}), (Ipv4Address{128, 0, 0, 1}));
    EXPECT_EQ(own_address_for_counting({10, 0, 0, 127}), (Ipv4Address{10, 0, 0, 127}));
}

} // namespace
} // namespace zv
