// The tick, in its fixed order: fight time-outs, pet and buff files, views
// with their events, svet.json with boj-svet, the currency file with
// boj-meny, history saves with boj-historie, and last the status record.
#include "boj/zpracovani/processing_loop.hpp"

#include "boj/buffy/buff_view_json.hpp"
#include "boj/historie/historie_soubor.hpp"
#include "boj/historie/zaznam_zapis.hpp"
#include "boj/meny/meny_stav_json.hpp"
#include "boj/pety/pet_view_json.hpp"
#include "boj/souboj/meter_status_json.hpp"
#include "boj/souboj/tallies.hpp"
#include "boj/svet/svet_snimek_json.hpp"
#include "boj/vybava/equipment_view_json.hpp"
#include "boj/zpracovani/tick_hooks.hpp"
#include "boj/zpravy/fight_rules.hpp"
#include "spolecne/atomicky_zapis.hpp"

namespace zv {

namespace {

template <typename T, typename Serialize>
std::string to_json(const T& value, Serialize&& serialize)
{
    JsonWriter w;
    serialize(value, w);
    return w.take();
}

std::filesystem::path beside(const std::filesystem::path& history_file, const char* name)
{
    return history_file.parent_path() / name;
}

} // namespace

void ProcessingLoop::tick(std::uint64_t instant)
{
    m_last_tick = instant;
    const std::uint64_t now = m_clock.now(m_state->processing.clock_base_ms, instant);
    const Funkce f = m_state->funkce;
    if (f.dps)
        tick_fight_timeouts(now);
    if (f.pety)
        tick_pet_file();
    if (f.buffy)
        tick_buffs(now);
    if (f.vybava)
        tick_equipment();
    if (f.pety)
        tick_pet_view();
    tick_world();
    tick_currencies();
    tick_history(instant, false);
    tick_status(now);
    m_in.clock->settled(!tick_hooks::waits_on_time(*m_state));
}

void ProcessingLoop::tick_fight_timeouts(std::uint64_t now)
{
    run_fight_tick(m_state->fight, now);
}

void ProcessingLoop::tick_pet_file() { tick_hooks::save_pet_file(*m_state, m_in.history_file); }

void ProcessingLoop::tick_buffs(std::uint64_t now)
{
    tick_hooks::expire_buffs(*m_state, now);
    tick_hooks::save_buff_files(*m_state, m_in.history_file);
    if (auto view = tick_hooks::take_buff_view(*m_state, now)) {
        std::string json = to_json(*view, serialize_buff_view);
        m_in.buff_view->store(std::move(*view));
        emit("boj-buffy", std::move(json));
    }
}

void ProcessingLoop::tick_equipment()
{
    if (auto view = tick_hooks::take_equipment_view(*m_state)) {
        std::string json = to_json(*view, serialize_equipment_view);
        m_in.equipment_view->store(std::move(*view));
        emit("boj-vybava", std::move(json));
    }
}

void ProcessingLoop::tick_pet_view()
{
    if (auto view = tick_hooks::take_pet_view(*m_state)) {
        std::string json = to_json(*view, serialize_pet_view);
        m_in.pet_view->store(std::move(*view));
        emit("boj-pety", std::move(json));
    }
}

void ProcessingLoop::tick_world()
{
    if (auto snapshot = tick_hooks::take_world_save(*m_state)) {
        // A failed write keeps the wish, so the next tick tries again.
        if (!write_file_atomically(beside(m_in.history_file, "svet.json"), to_json(*snapshot, serialize_world_snapshot))
                 .ok())
            tick_hooks::world_save_failed(*m_state);
    }
    if (auto view = tick_hooks::take_world_view(*m_state)) {
        std::string json = to_json(*view, serialize_world_snapshot);
        m_in.world_view->store(std::move(*view));
        emit("boj-svet", std::move(json));
    }
}

void ProcessingLoop::tick_currencies()
{
    if (auto view = tick_hooks::take_currency_view(*m_state, m_in.history_file)) {
        std::string json = to_json(*view, serialize_currency_state);
        m_in.currency_view->store(std::move(*view));
        emit("boj-meny", std::move(json));
    }
}

void ProcessingLoop::tick_history(std::uint64_t instant, bool at_stop)
{
    auto& queue = m_state->fight.finished_records;
    if (!m_state->funkce.dps)
        queue.clear();
    UnsavedHistory& unsaved = m_state->unsaved_history;
    for (const Zaznam& record : queue)
        keep_unsaved(unsaved, record);
    // While the disk refuses, the records wait together instead of costing a
    // read and a write of the whole file at every tick; the stop tries once more.
    if (!unsaved.records.empty() && (at_stop || unsaved_save_due(unsaved, instant)))
        (void)save_unsaved(unsaved, m_in.history_file, instant);
    // Announced whether or not the save went through: the pages show the
    // fight, and the file gets it at a later try.
    for (const Zaznam& record : queue) {
        JsonWriter w;
        serialize_history_record(w, record);
        emit("boj-historie", w.take());
    }
    queue.clear();
}

void ProcessingLoop::tick_status(std::uint64_t now)
{
    const MeterState& state = *m_state;
    const FightContext& fight = state.fight;
    std::optional<FightSummary> souboj;
    if (state.funkce.dps)
        souboj = compute_fight_summary(fight, now);
    std::optional<std::string> postava = own_registered_name(fight);
    if (postava && *postava == "Ty")
        postava.reset();
    std::optional<Poloha> poloha;
    if (state.position)
        poloha = Poloha{state.position->x, state.position->y, state.position->z, state.position->time};

    std::optional<std::string> json = m_in.status->with([&](MeterStatus& s) {
        s.spojeni = state.processing.path.game_connection_text();
        s.paketu = state.processing.packets_received;
        s.ramcu = state.processing.messages_dispatched;
        s.zahozeno = m_in.dropped ? m_in.dropped->load() : 0;
        s.nahravat = m_in.recording_switch->load();
        s.nahravka = m_recorder.file_name();
        s.nahravka_mb = m_recorder.file_mib();
        s.funkce = state.funkce;
        s.postava = postava;
        s.server = fight.own_server_known ? std::optional<std::uint16_t>(fight.own_server_word) : std::nullopt;
        s.mapa = fight.zone;
        s.poloha = poloha;
        s.souboj = std::move(souboj);
        JsonWriter w;
        w.reserve(m_status_bytes + m_status_bytes / 8);
        serialize_meter_status(s, w);
        m_status_bytes = w.text().size();
        return w.take();
    });
    // Emitted after the lock is let go: the commands take that lock on the main thread.
    if (json)
        emit("boj-stav", std::move(*json));
}

} // namespace zv
