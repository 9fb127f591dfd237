// Stand-ins for services that have not joined the program yet. Each does the
// least that keeps the thread's behaviour sound; replace each with a call
// into its service as it lands.
#include "boj/zpracovani/tick_hooks.hpp"

#include "boj/meter_state.hpp"

namespace zv::tick_hooks {

bool pet_region_flag(const MeterState&) { return false; }
void set_pet_region_flag(MeterState&, bool) {}

void load_pet_file(MeterState&, const std::filesystem::path&) {}
void load_buff_files(MeterState&, const std::filesystem::path&) {}
void load_world_file(MeterState&, const std::filesystem::path&) {}
void load_currency_file(MeterState&, const std::filesystem::path&) {}

void save_pet_file(MeterState&, const std::filesystem::path&) {}
void expire_buffs(MeterState&, std::uint64_t) {}
void save_buff_files(MeterState&, const std::filesystem::path&) {}
std::optional<BuffView> take_buff_view(MeterState&, std::uint64_t) { return std::nullopt; }
std::optional<EquipmentView> take_equipment_view(MeterState&) { return std::nullopt; }
std::optional<PetView> take_pet_view(MeterState&) { return std::nullopt; }
std::optional<SvetSnimek> take_world_save(MeterState&) { return std::nullopt; }
void world_save_failed(MeterState&) {}
std::optional<SvetSnimek> take_world_view(MeterState&) { return std::nullopt; }
std::optional<MenyStav> take_currency_view(MeterState&, const std::filesystem::path&) { return std::nullopt; }

} // namespace zv::tick_hooks
