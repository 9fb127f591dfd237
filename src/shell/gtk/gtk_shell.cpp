/*
 * Runs a desktop application whose windows are WebKitGTK views on pages served from memory under a
 * private address. create_shell builds the object and its first windows hidden, run() turns the
 * GLib main loop, and the first idle callback runs the setup hook before showing anything. Page
 * messages enter through a per-window script bridge, are checked against that window's key and
 * address, and go to the program's command hook or to a facility, whose answer may come from
 * another thread. GTK and WebKit objects are touched on the main thread, so work from elsewhere is
 * queued there, and a shared alive flag makes queued work harmless once the loop has ended.
 */
#include "shell/gtk/gtk_shell.hpp"

#include "aplikace/spravce.hpp"

#include "shell/asynchronni_beh.hpp"
#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"
#include "shell/gtk/lista_sni.hpp"
#include "kontext/zasady.hpp"
#include "platforma/nahodne.hpp"
#include "platforma/proces.hpp"
#include "platforma/stazene.hpp"
#include "shell/most.hpp"
#include "shell/zdroje.hpp"
#include "spolecne/json_zapis.hpp"

#include <gtk/gtk.h>
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

namespace {

constexpr const char* k_scheme = "zv";
// The start pages, the navigation policy, the bridge's allow pattern and the check on incoming
// messages all rest on this one origin. Its first part must stay equal to k_scheme, or no handler
// would serve the pages it names.
constexpr const char* k_origin = "zv://localhost";

// GLib callbacks take a single pointer, so the closure travels in a heap object that the idle
// source owns.
struct Task {
    std::function<void()> run;
};

gboolean run_task(gpointer data)
{
    static_cast<Task*>(data)->run();
    return G_SOURCE_REMOVE;
}

// GLib calls this when the source goes, whether the task ran or was dropped, so the closure and
// all it captured are freed exactly once. Code waiting on a captured object is released either
// way.
void drop_task(gpointer data)
{
    delete static_cast<Task*>(data);
}

// Thread-safe: the one way any thread hands work to the main loop.
void dispatch(std::function<void()> f)
{
    // Default priority is used instead of the lower idle priority, so a stream of input or redraws
    // does not starve these tasks. Sources of equal priority run in the order they were added,
    // which is what keeps events in sequence.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task{std::move(f)}, drop_task);
}

// A reply the page waits for; answered on the main thread, released there too.
struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* js;
    // An answer may be attempted from several threads; the atomic exchange in on_page_message lets
    // the first through and drops the rest.
    std::atomic<bool> answered{false};

    ~PendingReply()
    {
        auto* r = reply;
        auto* j = js;
        // The last shared pointer may die on a worker, while these references must be released on
        // the main thread. Only the raw pointers are captured, because the object itself is gone
        // by the time the task runs. The task does not look at the alive flag, so the release also
        // happens while the queue is drained after the loop.
        dispatch([r, j] {
            webkit_script_message_reply_unref(r);
            g_object_unref(j);
        });
    }
};

} // namespace

// One object plays four roles: the shell that the program runs, the handle given to hooks, the
// event sender, and the host that facilities use. It hands its own address to GLib callbacks, so
// it must not move and must outlive the sources and signals it registers.
class GtkShell final : public Shell, public AppHandle, public EventEmitter, public facility::GtkHost {
public:
    // Signal handlers keep the raw address of this record, so it lives on the heap behind a
    // unique_ptr: growing m_windows moves the pointers but not the records.
    struct Window {
        GtkShell* shell = nullptr;
        std::string label;
        // Random per window and written into its bridge script; a message must carry it back to
        // count as coming from this window's own page.
        std::string key;
        GtkWidget* window = nullptr;
        // Not owned here: the view is a child of the window and goes when the window is destroyed.
        WebKitWebView* view = nullptr;
        // An owned reference besides the view's own, so that the handler can still be disconnected
        // in tear_down.
        WebKitUserContentManager* content = nullptr;
        gulong message_handler = 0;
        // What the program asked for, which may differ from what is on screen: until m_ready is
        // set, show and hide requests are recorded here and applied after setup.
        bool visible_wanted = true;

        // The page's messages name this record; none may arrive once it is gone.
        void tear_down()
        {
            // The order matters: the handler goes first, while the content manager is surely
            // alive, then the window with its view, and our own reference last. Cleared fields
            // make a second call do nothing.
            if (content && message_handler)
                g_signal_handler_disconnect(content, message_handler);
            message_handler = 0;
            if (window)
                gtk_widget_destroy(window);
            window = nullptr;
            if (content)
                g_object_unref(content);
            content = nullptr;
        }
    };

    // Only stores its arguments; everything that can fail is left to init(). The context is kept
    // by reference and must outlive the shell. An empty options.program means the running
    // executable, and a failed lookup is kept as an error for program_file() to return.
    GtkShell(const AppContext& context, ShellHooks hooks, ShellOptions options)
        : m_context(context), m_hooks(std::move(hooks)), m_args(std::move(options.args)),
          m_listener(std::move(options.instance_listener)), m_alive(std::make_shared<bool>(true)),
          m_program(options.program.empty() ? platforma::current_executable()
                                            : Result<std::filesystem::path>(std::move(options.program)))
    {
    }

    // Also runs after an init() that stopped halfway, so each raw handle is tested before it is
    // released.
    ~GtkShell() override
    {
        // The processing thread may still emit; it must stop reaching us first.
        cut_emitter_handle();
        *m_alive = false;
        // Facilities hold key grabs and workers that answer pages; they go while the windows still exist.
        m_facilities = facility::Registry{};
        m_workers.reset();
        if (m_bus)
            g_object_unref(m_bus);
        // Sources hold this object's raw address; removing them keeps a later turn of the default
        // main context from calling into freed memory.
        if (m_listener_source)
            g_source_remove(m_listener_source);
        if (m_ready_source)
            g_source_remove(m_ready_source);
        m_trays.clear();
        for (auto& w : m_windows)
            w->tear_down();
        m_windows.clear();
        if (m_web_context)
            g_object_unref(m_web_context);
        if (m_icon)
            g_object_unref(m_icon);
        if (m_loop)
            g_main_loop_unref(m_loop);
    }

    // Must succeed before run(). The order is fixed by use: GTK before any widget, the icon and
    // the web context with its scheme before the windows that need them, and the ready callback
    // last.
    Result<void> init()
    {
        // Overlays place themselves and keep above the game, which only X11 lets a window do.
        gdk_set_allowed_backends("x11,*");
        if (!gtk_init_check(nullptr, nullptr))
            return Error::from_literal(ErrorKind::Unsupported,
                                       "no display: ZV App needs a graphical session (DISPLAY or WAYLAND_DISPLAY)");
        m_loop = g_main_loop_new(nullptr, FALSE);
        m_workers = std::make_unique<AsyncRuntime>(2);
        facility::add_portable_facilities(m_facilities, *this);
        facility::add_gtk_facilities(m_facilities, *this);
        if (const auto& icon = m_context.default_window_icon) {
            GBytes* pixels = g_bytes_new(icon->rgba.data(), icon->rgba.size());
            // The pixels are tightly packed RGBA, so a row is width times four bytes: a 32 pixel
            // wide icon has rows of 128. The pixbuf holds its own reference to the bytes, which
            // lets ours go at once.
            m_icon = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, icon->width, icon->height,
                                               icon->width * 4);
            g_bytes_unref(pixels);
        }
        m_web_context = webkit_web_context_new();
        webkit_web_context_register_uri_scheme(m_web_context, k_scheme, on_scheme_request, this, nullptr);
        auto* security = webkit_web_context_get_security_manager(m_web_context);
        // Marks the scheme as a secure context, as https is; web features limited to secure
        // contexts would otherwise be refused to our pages.
        webkit_security_manager_register_uri_scheme_as_secure(security, k_scheme);
        // Lets pages make cross-origin requests to this scheme under the CORS rules.
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, k_scheme);
        for (const auto& config : m_context.windows) {
            // One failing window fails the start as a whole; the windows already made are torn
            // down by the destructor.
            if (auto r = create_window(config); !r)
                return r;
        }
        if (m_listener) {
            m_listener_source = g_unix_fd_add(m_listener->fd(), G_IO_IN, on_instance_ready, this);
        }
        // The loop's first turn is its ready event.
        m_ready_source = g_idle_add(on_loop_ready, this);
        return {};
    }

    int run() override
    {
        // Blocks until exit() quits the loop.
        g_main_loop_run(m_loop);
        {
            // A worker may wait for a task it queued: once the loop is over such
            // tasks are dropped unrun, which wakes the worker, rather than kept forever.
            std::lock_guard lock(m_ended_mutex);
            // The flag shares its mutex with run_on_main: a task is either in the queue before
            // this point, and so reached by the drain below, or turned away. Without the lock one
            // could slip in after the drain.
            m_loop_ended = true;
        }
        *m_alive = false;
        // With the alive flag false, the queued tasks are taken out without running their bodies,
        // and freeing them wakes whoever waits on them. Releases of page replies still do their
        // work here.
        while (g_main_context_pending(nullptr))
            g_main_context_iteration(nullptr, FALSE);
        // Called after the loop but before the destructor, so the windows and facilities still
        // exist.
        if (m_hooks.exiting)
            m_hooks.exiting(*this);
        return m_exit_code;
    }

    AppHandle& handle() override { return *this; }

    // AppHandle
    EventEmitter& emitter() override { return *this; }

    // Always queues, even when called on the main thread, so a caller there must not wait for the
    // task. After the loop has ended the task is silently discarded.
    void run_on_main(std::function<void()> task) override
    {
        std::lock_guard lock(m_ended_mutex);
        if (m_loop_ended)
            return;
        // A weak pointer covers both ends of the shell's life: the flag reads false once the loop
        // is over, and the lock fails once the shell is gone.
        std::weak_ptr<bool> alive = m_alive;
        dispatch([alive, task = std::move(task)] {
            if (auto a = alive.lock(); a && *a)
                task();
        });
    }

    bool has_window(std::string_view label) override { return find(label) != nullptr; }

    std::vector<std::string> window_labels() override
    {
        std::vector<std::string> out;
        for (auto& w : m_windows)
            out.push_back(w->label);
        return out;
    }

    std::string window_url(std::string_view label) override
    {
        auto* w = find(label);
        if (!w)
            return {};
        const char* uri = webkit_web_view_get_uri(w->view);
        return uri ? uri : "";
    }

    // Builds a window and starts loading its page. A duplicate label is refused because every
    // lookup goes by label. Both early failures come before any GTK object exists, so they leave
    // nothing to clean up.
    Result<void> create_window(const WindowConfig& config) override
    {
        if (find(config.label))
            return Error::from_literal(ErrorKind::InvalidInput, "a window " + config.label + " exists already");
        auto key = platforma::random_hex(16);
        if (!key)
            return key.error();
        auto w = std::make_unique<Window>();
        w->shell = this;
        w->label = config.label;
        w->key = key.value();
        w->visible_wanted = config.visible;

        GtkWindow* win = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        w->window = GTK_WIDGET(win);
        gtk_window_set_title(win, config.title.c_str());
        gtk_window_set_default_size(win, config.width, config.height);
        if (config.min_size) {
            GdkGeometry hints{};
            hints.min_width = config.min_size->first;
            hints.min_height = config.min_size->second;
            gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
        }
        if (config.position)
            gtk_window_move(win, config.position->first, config.position->second);
        gtk_window_set_decorated(win, config.decorations);
        if (m_icon)
            gtk_window_set_icon(win, m_icon);
        gtk_window_set_keep_above(win, config.always_on_top);
        gtk_window_set_skip_taskbar_hint(win, config.skip_taskbar);
        gtk_window_set_skip_pager_hint(win, config.skip_taskbar);
        // Two separate settings: the first says whether the window may take the keyboard focus at
        // all, the second only whether it asks for it when it appears.
        gtk_window_set_accept_focus(win, config.focusable);
        gtk_window_set_focus_on_map(win, config.focus);
        if (config.transparent) {
            // A visual with alpha has to be chosen before the window is realised, hence here and
            // not at show time. A screen without one keeps its default visual.
            if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w->window)))
                gtk_widget_set_visual(w->window, rgba);
            // Stops GTK from painting the theme's background, which would cover what shows
            // through.
            gtk_widget_set_app_paintable(w->window, TRUE);
        }

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        // Done before the view exists, so the scripts are in place for the very first page load.
        install_bridge(content, *w);

        w->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web_context,
                                               "user-content-manager", content, nullptr));
        g_signal_connect(w->view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
        // Channels are scaled from 0..255 to 0..1, so 51 becomes 0.2. A transparent window gets
        // alpha 0 whatever its colour says, and an opaque one without a colour turns white by the
        // branch below.
        GdkRGBA bg{0, 0, 0, config.transparent ? 0.0 : 1.0};
        if (config.background) {
            bg = GdkRGBA{config.background->r / 255.0, config.background->g / 255.0, config.background->b / 255.0,
                         config.transparent ? 0.0 : config.background->a / 255.0};
        } else if (!config.transparent) {
            bg = GdkRGBA{1, 1, 1, 1};
        }
        webkit_web_view_set_background_color(w->view, &bg);
        gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(w->view));
        g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), w.get());

        std::string url = config.url;
        while (!url.empty() && url.front() == '/')
            url.erase(url.begin());
        // The start page is the application's root route; its router knows no "/index.html".
        if (url == "index.html" || url.starts_with("index.html?") || url.starts_with("index.html#"))
            url.erase(0, std::string_view("index.html").size());
        // An address of its own (an overlay's, resolved against the main page) is loaded as it is.
        bool absolute = config.url.find("://") != std::string::npos;
        webkit_web_view_load_uri(w->view, absolute ? config.url.c_str() : (std::string(k_origin) + "/" + url).c_str());
        // The view is shown inside a window that is still hidden, so showing the window later is
        // enough to reveal both.
        gtk_widget_show(GTK_WIDGET(w->view));
        // Before the loop is ready the setup hook still decides; the windows appear after it.
        if (m_ready && w->visible_wanted)
            gtk_widget_show(w->window);
        // The window joins the list only when complete; until then no lookup or event can reach
        // it.
        m_windows.push_back(std::move(w));
        return {};
    }

    // Before setup is done this only records the wish, and on_loop_ready carries it out.
    Result<void> show_window(std::string_view label) override
    {
        return with_window(label, [this](Window& w) {
            w.visible_wanted = true;
            if (m_ready)
                gtk_widget_show(w.window);
        });
    }

    Result<void> hide_window(std::string_view label) override
    {
        return with_window(label, [](Window& w) {
            w.visible_wanted = false;
            gtk_widget_hide(w.window);
        });
    }

    Result<void> unminimize_window(std::string_view label) override
    {
        return with_window(label, [](Window& w) { gtk_window_deiconify(GTK_WINDOW(w.window)); });
    }

    // Presenting a hidden window would also map it, so one that should stay hidden, or that waits
    // for setup, is left alone; the call still reports success.
    Result<void> focus_window(std::string_view label) override
    {
        return with_window(label, [this](Window& w) {
            if (m_ready && w.visible_wanted)
                gtk_window_present(GTK_WINDOW(w.window));
        });
    }

    // Asks the close hook first, as the title bar button does. Success means the request was made;
    // the hook may have kept the window open.
    Result<void> close_window(std::string_view label) override
    {
        auto* w = find(label);
        if (!w)
            return no_window(label);
        request_close(*w);
        return {};
    }

    Result<void> set_ignore_cursor_events(std::string_view label, bool ignore) override
    {
        return with_window(label, [ignore](Window& w) {
            if (ignore) {
                // An empty input region leaves no point of the window that takes the pointer, so
                // clicks fall through to what lies below. The null region in the other branch
                // restores the default, where the whole window takes input.
                cairo_region_t* nothing = cairo_region_create();
                gtk_widget_input_shape_combine_region(w.window, nothing);
                cairo_region_destroy(nothing);
            } else {
                gtk_widget_input_shape_combine_region(w.window, nullptr);
            }
        });
    }

    // The tray shows the application's default icon, so without one there is nothing to create.
    // The pixels are copied for the tray.
    Result<void> create_tray_icon(TrayIconConfig config) override
    {
        if (!m_context.default_window_icon)
            return Error::from_literal(ErrorKind::NotFound, "ikona aplikace");
        if (find_tray(config.id))
            return Error::from_literal(ErrorKind::InvalidInput, "a tray icon " + config.id + " exists already");
        const auto& icon = *m_context.default_window_icon;
        TrayImage image{static_cast<int>(icon.width), static_cast<int>(icon.height),
                        std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end())};
        SniTray::Handlers handlers;
        // The callbacks keep a copy of the program's function, since config does not outlive this
        // call, and pass this shell as the handle. They hold a raw this, which is why the
        // destructor clears the trays.
        handlers.on_menu = [this, f = config.on_menu](std::string_view item) {
            if (f)
                f(*this, item);
        };
        handlers.on_icon = [this, f = config.on_icon](const TrayIconEvent& e) {
            if (f)
                f(*this, e);
        };
        m_trays.push_back(std::make_unique<SniTray>(config.id, config.tooltip, std::move(config.menu),
                                                    config.menu_on_left_click, std::move(image),
                                                    std::move(handlers)));
        return {};
    }

    bool has_tray_icon(std::string_view id) override { return find_tray(id) != nullptr; }

    bool tray_host_present() override
    {
        // With no tray icon created the answer is false, even if the desktop has a host for one.
        return std::any_of(m_trays.begin(), m_trays.end(), [](auto& t) { return t->host_present(); });
    }

    Result<void> set_tray_menu(std::string_view id, TrayMenu menu) override
    {
        auto* tray = find_tray(id);
        if (!tray)
            return Error::from_literal(ErrorKind::NotFound, "no tray icon " + std::string(id));
        tray->set_menu(std::move(menu));
        return {};
    }

    // The bus name of a tray icon, for tools and tests that talk to it.
    std::string tray_bus_name(std::string_view id)
    {
        auto* tray = find_tray(id);
        return tray ? tray->bus_name() : std::string();
    }

    // Only asks the loop to stop: the current callback finishes first, and run() then returns the
    // code. A later call before that overwrites the code.
    void exit(int code) override
    {
        m_exit_code = code;
        g_main_loop_quit(m_loop);
    }

    CaptureRightsStep obtain_capture_rights(const std::vector<std::string>& args) override
    {
        return zv::obtain_capture_rights(args);
    }

    Result<void> open_path(const std::filesystem::path& folder) override
    {
        return platforma::open_in_file_manager(folder);
    }

    void reveal_path(const std::filesystem::path& file) override { platforma::reveal_in_file_manager(file); }

    std::vector<std::string> args() const override { return m_args; }

    // EventEmitter: queued, never waits.
    void emit(std::string_view event, std::string json_payload) override
    {
        // The script is built once on the calling thread. The window list is read only when the
        // task runs on the main thread, so a window opened in between gets the event and one
        // closed in between does not.
        std::string script = event_delivery_script(event, json_payload);
        run_on_main([this, script = std::move(script)] {
            for (auto& w : m_windows)
                evaluate(*w, script);
        });
    }

    void emit_to(std::string_view label, std::string_view event, std::string json_payload) override
    {
        // Queued like emit, so that one sender's events keep their order.
        std::string script = event_delivery_script(event, json_payload);
        // The label is copied because the caller's view may be gone when the task runs. If no
        // window has that label by then, the event is dropped without an error.
        run_on_main([this, label = std::string(label), script = std::move(script)] {
            if (auto* w = find(label))
                evaluate(*w, script);
        });
    }

    // facility::Host
    const AppContext& context() const override { return m_context; }
    AppHandle& app() override { return *this; }
    void spawn(std::function<void()> task) override { m_workers->spawn(std::move(task)); }
    std::string shell_version() const override
    {
        return "GTK " + std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) + "."
               + std::to_string(gtk_get_micro_version()) + ", WebKitGTK " + std::to_string(webkit_get_major_version())
               + "." + std::to_string(webkit_get_minor_version()) + "." + std::to_string(webkit_get_micro_version());
    }

    Result<std::filesystem::path> program_file() const override { return m_program; }
    Result<void> start_program(const std::filesystem::path& program, const std::vector<std::string>& args) override
    {
        // A hook from the program takes the place of the host's default way of starting programs.
        if (m_hooks.start_program)
            return m_hooks.start_program(program, args);
        return facility::Host::start_program(program, args);
    }

    // facility::GtkHost
    GtkWindow* gtk_window(std::string_view label) override
    {
        auto* w = find(label);
        return w ? GTK_WINDOW(w->window) : nullptr;
    }
    WebKitWebView* web_view(std::string_view label) override
    {
        auto* w = find(label);
        return w ? w->view : nullptr;
    }
    std::vector<std::string> labels() override { return window_labels(); }
    // Connects on first use and blocks for that long. A failure is remembered too, so later calls
    // return null at once and callers must expect null.
    GDBusConnection* session_bus() override
    {
        if (!m_bus && !m_bus_tried) {
            m_bus_tried = true;
            m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
            // A lost session bus ends the notifications, not the program.
            if (m_bus)
                g_dbus_connection_set_exit_on_close(m_bus, FALSE);
        }
        return m_bus;
    }

    // Runs body as the body of an async JavaScript function, so it may await and return a value.
    // For an unknown label done is called before this returns; otherwise it is called later, from
    // on_script_done.
    void run_script(std::string_view label, std::string body, std::function<void(Result<std::string>)> done)
    {
        auto* w = find(label);
        if (!w) {
            done(no_window(label));
            return;
        }
        // WebKit carries only a raw pointer to the callback; on_script_done takes the ownership
        // back.
        auto* holder = new std::function<void(Result<std::string>)>(std::move(done));
        webkit_web_view_call_async_javascript_function(w->view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                       on_script_done, holder);
    }

private:
    // Shared by the window commands: runs f on the labelled window, or returns the not-found error
    // without calling it.
    template <typename F>
    Result<void> with_window(std::string_view label, F&& f)
    {
        auto* w = find(label);
        if (!w)
            return no_window(label);
        f(*w);
        return {};
    }

    static Error no_window(std::string_view label)
    {
        return Error::from_literal(ErrorKind::NotFound, "no window " + std::string(label));
    }

    SniTray* find_tray(std::string_view id)
    {
        for (auto& t : m_trays) {
            if (t->id() == id)
                return t.get();
        }
        return nullptr;
    }

    // The result is borrowed and stays valid only until destroy_window removes that window, so
    // don't keep it across calls that may close one.
    Window* find(std::string_view label)
    {
        for (auto& w : m_windows) {
            if (w->label == label)
                return w.get();
        }
        return nullptr;
    }

    // Fire and forget: no callback is given, so a script that throws is not reported here.
    static void evaluate(Window& w, const std::string& script)
    {
        webkit_web_view_evaluate_javascript(w.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    void request_close(Window& w)
    {
        // A true result from the hook means the program has dealt with the request, for example by
        // hiding the window, and it stays. Without a hook the window is destroyed.
        if (m_hooks.close_requested && m_hooks.close_requested(*this, w.label))
            return;
        destroy_window(w.label);
    }

    void destroy_window(const std::string& label)
    {
        auto it = std::find_if(m_windows.begin(), m_windows.end(), [&](auto& w) { return w->label == label; });
        if (it == m_windows.end())
            return;
        // The record is moved out of the list before teardown, so nothing that runs while the
        // widget is being destroyed can find it by label. The local pointer keeps it alive to the
        // end, which also matters because label may refer to the record's own field.
        std::unique_ptr<Window> w = std::move(*it);
        m_windows.erase(it);
        w->tear_down();
        // Closing the last window ends the program, with code 0; a hidden window still counts as
        // one.
        if (m_windows.empty())
            exit(0);
    }

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data)
    {
        auto* w = static_cast<Window*>(data);
        w->shell->request_close(*w);
        return TRUE; // the window is destroyed by request_close when it should go
    }

    // Runs once, inside the loop. Windows that setup creates are only added to the list, because
    // m_ready is still false, and are shown by the loop below with the others. If setup fails,
    // none is shown and run() returns 1.
    static gboolean on_loop_ready(gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        // Returning G_SOURCE_REMOVE ends this source; the id is cleared so that the destructor
        // does not remove it a second time.
        self->m_ready_source = 0;
        if (self->m_hooks.setup) {
            auto r = self->m_hooks.setup(*self);
            if (!r) {
                std::fprintf(stderr, "ZV App: setup failed: %s\n", r.error().display().c_str());
                self->exit(1);
                return G_SOURCE_REMOVE;
            }
        }
        self->m_ready = true;
        for (auto& w : self->m_windows) {
            if (w->visible_wanted)
                gtk_widget_show(w->window);
        }
        return G_SOURCE_REMOVE;
    }

    static gboolean on_instance_ready(gint, GIOCondition, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        // One wake-up may stand for several waiting messages, so they are taken until none is
        // left. Without a hook they are still accepted, then thrown away, or the descriptor would
        // stay readable and wake the loop again and again.
        while (auto message = self->m_listener->accept_one()) {
            if (self->m_hooks.second_instance)
                self->m_hooks.second_instance(*self, std::move(message->args), std::move(message->cwd));
        }
        return G_SOURCE_CONTINUE;
    }

    // Answers each load under our scheme, from the page itself to its scripts and images, with a
    // missing path served as "/".
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
    {
        auto* self = static_cast<GtkShell*>(data);
        const char* path = webkit_uri_scheme_request_get_path(request);
        AssetResponse r = serve_asset(self->m_context, path && *path ? path : "/");
        // Copies the body, since the request may be read after this function and its local
        // response are gone.
        GBytes* bytes = g_bytes_new(r.body.data(), r.body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(r.body.size()));
        webkit_uri_scheme_response_set_status(response, static_cast<guint>(r.status), nullptr);
        webkit_uri_scheme_response_set_content_type(response, r.content_type.c_str());
        SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        for (const auto& [name, value] : r.headers)
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        soup_message_headers_set_content_type(headers, r.content_type.c_str(), nullptr);
        // The response takes over the headers, so they are the one object here that is not
        // released below.
        webkit_uri_scheme_response_set_http_headers(response, headers);
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    // The bridge goes only into our own top frame, and its message handler
    // lives only in the bridge's script world there: no other frame, and no
    // page of another origin, has a handler to post to.
    static void install_bridge(WebKitUserContentManager* content, Window& w)
    {
        const std::string own_pages = std::string(k_origin) + "/*";
        const gchar* const allow[] = {own_pages.c_str(), nullptr};
        const std::string world = bridge_world_script(w.key);
        const std::string page = bridge_page_script();
        // Two scripts share the work: this one holds the key and runs in a separate script world,
        // whose variables the page's own scripts cannot read; the other runs among the page's
        // scripts. Both start before the document's own code.
        WebKitUserScript* in_world =
            webkit_user_script_new_for_world(world.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, bridge_world_name, allow,
                                             nullptr);
        WebKitUserScript* in_page = webkit_user_script_new(page.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
        webkit_user_content_manager_add_script(content, in_world);
        webkit_user_content_manager_add_script(content, in_page);
        webkit_user_script_unref(in_world);
        webkit_user_script_unref(in_page);
        w.content = content;
        // Connected before the handler is registered, so no message can arrive unheard. The "zv"
        // in the signal name must match the name registered below.
        w.message_handler = g_signal_connect(content, "script-message-with-reply-received::zv",
                                             G_CALLBACK(on_page_message), &w);
        webkit_user_content_manager_register_script_message_handler_with_reply(content, "zv", bridge_world_name);
    }

    // A window stays on our own origin, in every frame. An outside link the
    // user clicks opens in the browser instead; nothing else leaves.
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer)
    {
        // Other decisions, such as those on a response, are left to WebKit by returning FALSE.
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string_view target = uri ? uri : "";
        // Only plain navigation may proceed. A request for a new window is refused even for our
        // own address, because windows are made by create_window alone.
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_address(target, k_origin))
            return FALSE;
        // The click and the user gesture are both required, so a script that changes the location
        // by itself cannot open the browser.
        if (opens_outside(target) && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
            && webkit_navigation_action_is_user_gesture(action))
            (void)platforma::open_in_browser(target);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    // Takes one bridge message to a command and arranges its reply. Returning TRUE tells WebKit
    // that the reply is handled here and may come later, which is why the reply and its script
    // context are referenced.
    static gboolean on_page_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer data)
    {
        auto* w = static_cast<Window*>(data);
        GtkShell* self = w->shell;
        auto pending = std::shared_ptr<PendingReply>(
            new PendingReply{webkit_script_message_reply_ref(reply),
                             JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)))});
        std::weak_ptr<bool> alive = self->m_alive;
        // May be called from any thread and more than once; only the first call counts. The text
        // is built on the caller's thread, while the script value is made on the main thread. Once
        // the shell has stopped, no value is sent.
        auto answer = [pending, alive](CommandAnswer a) {
            if (pending->answered.exchange(true))
                return;
            std::string text = reply_text(a);
            dispatch([pending, alive, text = std::move(text)] {
                if (auto live = alive.lock(); !live || !*live)
                    return;
                JSCValue* v = jsc_value_new_string(pending->js, text.c_str());
                webkit_script_message_reply_return_value(pending->reply, v);
                g_object_unref(v);
            });
        };

        // Anything but a string, or a string that does not parse, leaves this empty and gets an
        // error answer, so the page's wait still ends.
        std::optional<PageCall> call;
        if (jsc_value_is_string(value)) {
            char* text = jsc_value_to_string(value);
            call = parse_page_call(text);
            g_free(text);
        }
        if (!call) {
            answer(CommandAnswer{false, "the bridge message is not readable"});
            return TRUE;
        }
        const char* uri = webkit_web_view_get_uri(w->view);
        bool own_page = uri && is_own_address(uri, k_origin);
        // Both tests must hold: the view's current address is ours and the message carries this
        // window's key. A page without an address fails the first, and a key from another window
        // fails the second. The result goes to the router, which is still called when it is false.
        bool own_frame = own_page && call->key == w->key;

        BridgeRoutes routes;
        routes.capability = &self->m_context.capability;
        if (self->m_hooks.command) {
            routes.program = [self](CommandCall c) { return self->m_hooks.command(*self, std::move(c)); };
        }
        routes.facility = [self](std::string_view label, CommandCall c) { return self->facility(label, std::move(c)); };
        // A copy, because handling the call may close the window and free its record.
        std::string label = w->label;
        route_page_call(routes, label, own_frame, std::move(*call), answer);
        return TRUE;
    }

    // A facility command; false when no facility here lists it.
    bool facility(std::string_view label, CommandCall call)
    {
        // Facilities always receive a JSON object: absent arguments, or an array such as [1,2],
        // become an empty object.
        nlohmann::json args = call.args && call.args->is_object() ? std::move(*call.args) : nlohmann::json::object();
        return m_facilities.call(call.name, std::string(label), std::move(args), call.answer);
    }

    static void on_script_done(GObject* source, GAsyncResult* result, gpointer data)
    {
        // Owns the callback from here on, so it is freed on both the failing and the normal path.
        std::unique_ptr<std::function<void(Result<std::string>)>> done(
            static_cast<std::function<void(Result<std::string>)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
            std::string text = error ? error->message : "the script failed";
            if (error)
                g_error_free(error);
            (*done)(Error::from_literal(ErrorKind::Internal, text));
            return;
        }
        char* json = jsc_value_to_json(value, 0);
        // A value without a JSON form, such as undefined from a function that returns nothing, is
        // reported as "null"; an object {a: 1} arrives as {"a":1}.
        std::string out = json ? json : "null";
        g_free(json);
        g_object_unref(value);
        (*done)(std::move(out));
    }

    const AppContext& m_context;
    ShellHooks m_hooks;
    std::vector<std::string> m_args;
    std::unique_ptr<platforma::InstanceListener> m_listener;
    guint m_listener_source = 0;
    guint m_ready_source = 0;
    // Shared with queued tasks through weak pointers. It is read and written on the main thread;
    // other threads only copy the pointer.
    std::shared_ptr<bool> m_alive;
    // Named before an update can replace the file.
    Result<std::filesystem::path> m_program;
    // Guards m_loop_ended, which run_on_main reads from any thread.
    std::mutex m_ended_mutex;
    bool m_loop_ended = false;
    GMainLoop* m_loop = nullptr;
    WebKitWebContext* m_web_context = nullptr;
    GdkPixbuf* m_icon = nullptr;
    std::vector<std::unique_ptr<Window>> m_windows;
    std::vector<std::unique_ptr<SniTray>> m_trays;
    std::unique_ptr<AsyncRuntime> m_workers;
    facility::Registry m_facilities;
    GDBusConnection* m_bus = nullptr;
    bool m_bus_tried = false;
    // Set once setup has succeeded; until then no window is shown.
    bool m_ready = false;
    int m_exit_code = 0;
};

// Construction and init() are separate because a constructor could not return the error. On
// failure the half-built shell is destroyed here and the caller gets only the error.
Result<std::unique_ptr<Shell>> create_shell(const AppContext& context, ShellHooks hooks, ShellOptions options)
{
    auto shell = std::make_unique<GtkShell>(context, std::move(hooks), std::move(options));
    if (auto r = shell->init(); !r)
        return r.error();
    return std::unique_ptr<Shell>(std::move(shell));
}

std::string tray_bus_name(Shell& shell, std::string_view id)
{
    // The cast is unchecked: the shell must be one made by create_shell. The same holds for
    // run_page_script.
    return static_cast<GtkShell&>(shell).tray_bus_name(id);
}

void run_page_script(Shell& shell, std::string_view label, std::string body,
                     std::function<void(Result<std::string>)> done)
{
    static_cast<GtkShell&>(shell).run_script(label, std::move(body), std::move(done));
}

} // namespace zv
