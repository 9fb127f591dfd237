// Stand-ins for services that have not joined the program yet. Each does the
// least that keeps the thread's behaviour sound; replace each with a call
// into its service as it lands.
#include "boj/zpracovani/tick_hooks.hpp"

#include "boj/meter_state.hpp"
#include "boj/souboj/tallies.hpp"

namespace zv::tick_hooks {

void apply_feature_switches(MeterState& state, const Funkce& switches)
{
    if (state.funkce.dps != switches.dps) {
        reset_fight_state(state.fight);
        state.fight.pending_unknown_record.reset();
        state.fight.finished_records.clear();
    }
    state.funkce = switches;
}

void reset_fight_state(FightContext& fight)
{
    fight.fight_start.reset();
    fight.fight_state = fight_state::open;
    fight.target.reset();
    fight.target_alive_again = false;
    fight.target_hp_sample.reset();
    fight.target_hp_ring.clear();
    fight.hit_log.clear();
    fight.tallies.clear();
}

bool pet_region_flag(const MeterState&) { return false; }
void set_pet_region_flag(MeterState&, bool) {}

void load_pet_file(MeterState&, const std::filesystem::path&) {}
void load_buff_files(MeterState&, const std::filesystem::path&) {}
void load_world_file(MeterState&, const std::filesystem::path&) {}
void load_currency_file(MeterState&, const std::filesystem::path&) {}

std::uint64_t fight_idle_timeout_ms(const FightContext& fight)
{
    if (fight.target) {
        auto c = classify_target(fight, *fight.target);
        if (c && (c->label == "boss" || c->label == "silny"))
            return 30'000;
    }
    return 8000;
}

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

std::optional<std::string> fight_summary_json(const FightContext&, std::uint64_t) { return std::nullopt; }

} // namespace zv::tick_hooks
