#include "prikazy/prikazy_okna.hpp"

#include "prikazy/odpoved.hpp"

namespace zv::prikazy {

CommandAnswer nastav_listu(AppHandle&, const std::string&, const std::string&, const std::string&)
{
    return not_available_yet("nastav_listu");
}

CommandAnswer otevri_overlay(AppHandle&, const std::string&, double, double, double, double)
{
    return not_available_yet("otevri_overlay");
}

CommandAnswer zavri_overlay(AppHandle&, const std::string&) { return not_available_yet("zavri_overlay"); }

CommandAnswer uloz_do_stazenych(AppHandle&, const std::string&, const std::string&)
{
    return not_available_yet("uloz_do_stazenych");
}

CommandAnswer restart_jako_spravce(AppHandle&) { return not_available_yet("restart_jako_spravce"); }

} // namespace zv::prikazy
