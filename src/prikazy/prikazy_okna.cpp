/*
 * Carries out the page's requests about the tray menu, overlay windows, exports and elevated
 * rights, mostly through AppHandle. Overlays are found by the label "overlay-" plus id, which
 * opening and closing must build alike. Both are passed to run_on_main, but opening waits for the
 * result while closing answers without waiting. Exports go through save_export and are then
 * revealed to the user.
 */
#include "prikazy/prikazy_okna.hpp"

#include "aplikace/lista.hpp"
#include "aplikace/start.hpp"
#include "platforma/proces.hpp"
#include "platforma/stazene.hpp"
#include "platforma/path_text.hpp"
#include "prikazy/export_souboru.hpp"
#include "prikazy/odpoved.hpp"
#include "prikazy/overlay_adresa.hpp"
#include "spolecne/utf8.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>

namespace zv::prikazy {

namespace {

constexpr int k_overlay_min_width = 160;
constexpr int k_overlay_min_height = 96;
// Far beyond any screen, well inside int: JSON numbers can be anything.
constexpr double k_overlay_max_extent = 16384;
constexpr double k_overlay_max_offset = 65536;

int clamped(double v, double low, double high)
{
    // std::clamp would hand a NaN back unchanged, and lround has no defined result for it, so NaN
    // becomes the low bound. Clamping comes before rounding to keep the value inside int: a width
    // of 1e300 gives 16384, 100 gives 160 and 400.5 gives 401.
    if (std::isnan(v))
        v = low;
    return static_cast<int>(std::lround(std::clamp(v, low, high)));
}

WindowConfig overlay_window(const std::string& id, const std::string& url, double x, double y, double sirka,
                            double vyska)
{
    WindowConfig c;
    c.label = "overlay-" + id;
    c.url = url;
    c.title = "ZV overlay " + id;
    c.width = clamped(sirka, k_overlay_min_width, k_overlay_max_extent);
    c.height = clamped(vyska, k_overlay_min_height, k_overlay_max_extent);
    c.min_size = std::pair{k_overlay_min_width, k_overlay_min_height};
    c.position = std::pair{clamped(x, -k_overlay_max_offset, k_overlay_max_offset),
                           clamped(y, -k_overlay_max_offset, k_overlay_max_offset)};
    c.decorations = false;
    c.shadow = false;
    c.transparent = true;
    c.always_on_top = true;
    c.skip_taskbar = true;
    c.focus = false;
    c.focusable = id != "poe2-obchod";
    c.visible = true;
    return c;
}

// One main-thread step, so that two calls for one id cannot both build.
CommandAnswer open_overlay_on_main(AppHandle& app, const std::string& id, double x, double y, double sirka,
                                   double vyska)
{
    const std::string label = "overlay-" + id;
    // An overlay that exists is only shown again; the position and size passed in are not applied
    // to it.
    if (app.has_window(label)) {
        (void)app.show_window(label);
        return answer_null();
    }
    if (!app.has_window("main"))
        return answer_rejection(coded_error_text("interni", "main window missing"));
    std::string base = app.window_url("main");
    if (base.empty())
        return answer_rejection(internal_error_text("the main window has no address yet"));
    auto url = resolve_path_and_query(base, "/overlay", "id=" + id);
    if (!url)
        return answer_rejection(error_with_detail_text("interni", url.error().message));
    if (auto r = app.create_window(overlay_window(id, url.value(), x, y, sirka, vyska)); !r)
        return answer_rejection(internal_error_text(r.error()));
    if (auto r = app.set_ignore_cursor_events(label, true); !r)
        return answer_rejection(internal_error_text(r.error()));
    return answer_null();
}

} // namespace

CommandAnswer nastav_listu(AppHandle& app, const std::string& otevrit, const std::string& overlaye,
                           const std::string& konec)
{
    auto menu = build_tray_menu(app, otevrit, overlaye, konec);
    if (!menu)
        return answer_rejection(internal_error_text(menu.error()));
    // A missing tray icon is not an error. The menu is built before this check, so a failure to
    // build it is reported either way.
    if (!app.has_tray_icon(k_tray_id))
        return answer_null();
    if (auto r = app.set_tray_menu(k_tray_id, std::move(menu.value())); !r)
        return answer_rejection(internal_error_text(r.error()));
    return answer_null();
}

CommandAnswer otevri_overlay(AppHandle& app, const std::string& id, double x, double y, double sirka, double vyska)
{
    auto promise = std::make_shared<std::promise<CommandAnswer>>();
    auto future = promise->get_future();
    app.run_on_main([&app, promise, id, x, y, sirka, vyska] {
        promise->set_value(open_overlay_on_main(app, id, x, y, sirka, vyska));
    });
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The loop ended before it got to the request.
        return answer_rejection(internal_error_text("the window loop has ended"));
    }
}

CommandAnswer zavri_overlay(AppHandle& app, const std::string& id)
{
    // The overlay may be the caller: it closes after the answer has gone.
    std::string label = "overlay-" + id;
    // label is captured by value because this function may return before the task runs. The window
    // is looked up inside the task, so an overlay closed in the meantime is passed over.
    app.run_on_main([&app, label] {
        if (app.has_window(label))
            (void)app.close_window(label);
    });
    return answer_null();
}

CommandAnswer uloz_do_stazenych(AppHandle& app, const std::string& nazev, const std::string& obsah)
{
    // save_export has the same limit; checking here too rejects an oversized text before the
    // downloads folder is looked up.
    if (obsah.size() > k_export_limit_bytes)
        return answer_rejection(coded_error_text("interni", "export > 5 MB"));
    auto folder = platforma::downloads_folder();
    if (!folder)
        return answer_rejection(internal_error_text(folder.error()));
    auto saved = save_export(folder.value(), nazev, obsah, platforma::device_file_names());
    if (!saved.file)
        return answer_rejection(saved.error_text);
    app.reveal_path(*saved.file);
    // A path need not be valid UTF-8, so its text is made valid before it is quoted as JSON; for
    // such a path the answer can differ from the real name.
    return answer_json(quote_json_string(utf8_lossy(platforma::path_to_text(*saved.file))));
}

CommandAnswer restart_jako_spravce(AppHandle& app)
{
    // This process's id goes along with the wait option as the arguments for a relaunch. A failure
    // is rejected, and a relaunch ends this process with code 0.
    CaptureRightsStep step =
        app.obtain_capture_rights({std::string(k_wait_option), std::to_string(platforma::current_process_id())});
    if (step.failure)
        return answer_rejection(*step.failure);
    // The helper got the rights: this process captures from its next start on.
    if (step.relaunched)
        app.exit(0);
    return answer_null();
}

} // namespace zv::prikazy
