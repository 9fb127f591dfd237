#pragma once
// The store facility's folder, for the facility and for tests.

#include "shell/facility/facility.hpp"
#include "spolecne/vysledek.hpp"

#include <filesystem>
#include <memory>

namespace zv::facility {

// The roaming data folder followed by the program's identifier.
Result<std::filesystem::path> store_folder();

// A store facility that keeps its files in `folder`.
std::unique_ptr<Facility> make_store_facility_in(std::filesystem::path folder);

} // namespace zv::facility
