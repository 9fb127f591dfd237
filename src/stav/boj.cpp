/*
 * Sets up the combat meter's shared state and carries the feature switches from what was requested
 * to what is in effect. Parts start idle or empty, or with what the setup supplies, each behind
 * its own handle or lock. A changed request has no effect on the effective switches here until
 * push_feature_switches is called.
 */
#include "stav/boj.hpp"

#include "boj/zachyt/capture_stop.hpp"

#include "spolecne/utf8.hpp"

namespace zv {

namespace {

SharedFlag make_flag(bool value) { return std::make_shared<std::atomic<bool>>(value); }

template <typename T>
SharedLocked<T> make_locked(T value)
{
    return std::make_shared<Locked<T>>(std::move(value));
}

} // namespace

MeterStatus initial_meter_status(const std::filesystem::path& recordings_folder)
{
    MeterStatus s;
    s.slozka_nahravek = utf8_lossy(recordings_folder.string());
    s.funkce = Funkce{};
    return s;
}

// Members are initialised in the order of their declaration. The status record therefore reads the
// recordings_folder member, which is already filled, and not the setup's path, which has been
// moved from.
Boj::Boj(BojSetup setup)
    : recordings_folder(std::move(setup.recordings_folder))
    , history_file(std::move(setup.history_file))
    , running(make_flag(false))
    , status(make_locked(initial_meter_status(recordings_folder)))
    , new_fight_requested(make_flag(false))
    , all_fights(make_flag(false))
    , region_flag(make_flag(false))
    , own_character_name(make_locked(std::optional<std::string>{}))
    , pet_view(make_locked(std::move(setup.initial_pet_view)))
    , equipment_view(make_locked(std::optional<EquipmentView>{}))
    , buff_view(make_locked(std::optional<BuffView>{}))
    , world_view(make_locked(std::move(setup.initial_world_view)))
    , currency_view(make_locked(std::optional<MenyStav>{}))
    , parked_meter_state(make_locked(std::shared_ptr<MeterState>{}))
    , effective_switches(make_locked(Funkce{}))
    , recording_switch(make_flag(false))
    , stop_flag_slot(make_flag(true))
    , requested_switches(Funkce{})
{
}

void stop_capture(Boj& boj)
{
    // The argument is the slot, not a Boj, so this picks another overload and does not recurse.
    stop_capture(boj.stop_flag_slot);
}

Funkce read_feature_switches(Boj& boj)
{
    return boj.effective_switches->copy().value_or(Funkce{});
}

void push_feature_switches(Boj& boj)
{
    // The steps below all work from this one copy, so a request changed meanwhile cannot split a
    // single push.
    Funkce f = boj.requested_switches.copy().value_or(Funkce{});
    // Comes before the clearing below: in the reverse order the processing thread could still see
    // the old switches afterwards and publish a cleared view again.
    boj.effective_switches->store(f);
    boj.status->with([&](MeterStatus& s) {
        s.funkce = f;
        if (!f.dps)
            s.souboj.reset();
    });
    if (!f.buffy)
        boj.buff_view->store(std::nullopt);
    if (!f.any_on())
        stop_capture(boj);
}

} // namespace zv
