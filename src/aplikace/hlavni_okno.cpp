/*
 * Unminimises, shows and then focuses `main`, in that order; a second start takes the same path.
 */
#include "aplikace/hlavni_okno.hpp"

namespace zv {

void show_main_window(AppHandle& app)
{
    if (!app.has_window("main"))
        return;
    (void)app.unminimize_window("main");
    (void)app.show_window("main");
    (void)app.focus_window("main");
}

void on_second_instance(AppHandle& app, const std::vector<std::string>&, const std::string&)
{
    show_main_window(app);
}

} // namespace zv
