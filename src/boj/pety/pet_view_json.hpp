/*
 * Declares the function that writes a PetView as a JSON object.
 */
#pragma once
#include "boj/pety/pet_view.hpp"
#include "spolecne/json_zapis.hpp"

namespace zv {

void serialize_pet_view(const PetView& v, JsonWriter& w);

} // namespace zv
