#pragma once
// Bodies of the window, overlay, export and restart commands.

#include "prikazy/dispatch.hpp"

#include <string>

namespace zv::prikazy {

CommandAnswer nastav_listu(AppHandle& app, const std::string& otevrit, const std::string& overlaye, const std::string& konec);
// Runs on the asynchronous run time.
CommandAnswer otevri_overlay(AppHandle& app, const std::string& id, double x, double y, double sirka, double vyska);
CommandAnswer zavri_overlay(AppHandle& app, const std::string& id);
CommandAnswer uloz_do_stazenych(AppHandle& app, const std::string& nazev, const std::string& obsah);
CommandAnswer restart_jako_spravce(AppHandle& app);

} // namespace zv::prikazy
