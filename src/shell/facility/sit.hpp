#pragma once
// The network facilities as the tests build them: with the test's trust
// anchors in place of the build setting, and the updater with the program
// file it may replace.

#include "shell/facility/facility.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace zv::facility {

std::unique_ptr<Facility> make_http_facility(Host& host, std::string trust_anchors);
std::unique_ptr<Facility> make_updater_facility(Host& host, std::string trust_anchors,
                                                std::filesystem::path program);

} // namespace zv::facility
