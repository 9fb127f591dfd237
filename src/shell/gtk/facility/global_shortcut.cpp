// Global shortcuts as X11 key grabs on the root window. A pressed or
// released shortcut is sent as the event "global-shortcut" to the window
// that registered it. Wayland gives programs no global keys.

#include "shell/facility/registry.hpp"
#include "shell/facility/zkratka.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <vector>

namespace zv::facility {

namespace {

// The names of the commands this facility takes; call() has a branch for three of them and treats
// what is left as "register".
constexpr std::array<CommandEntry, 4> k_commands = {{{"is_registered"}, {"register"}, {"unregister"}, {"unregister_all"}}};

// Turns a key code name into an X keysym, or NoSymbol when no rule fits. Letters, digits and
// function keys are computed, because their keysyms are consecutive; the other keys come from a
// table. Matching is exact and case-sensitive.
KeySym keysym_of(const std::string& code)
{
    // The lower-case keysym is used, since a key is looked up by its unshifted symbol and Shift
    // travels in the mask. "KeyC" gives XK_a + 2, which is XK_c.
    if (code.size() == 4 && code.starts_with("Key"))
        return XK_a + (code[3] - 'A');
    if (code.size() == 6 && code.starts_with("Digit"))
        return XK_0 + (code[5] - '0');
    if (code.size() == 7 && code.starts_with("Numpad"))
        return XK_KP_0 + (code[6] - '0');
    // The length is open, so two-digit keys fit as well: "F12" passes on its '1', stoi reads 12,
    // and XK_F1 + 11 is XK_F12.
    if (code.size() >= 2 && code[0] == 'F' && code[1] >= '1' && code[1] <= '9')
        return XK_F1 + (std::stoi(code.substr(1)) - 1);
    static const std::array<std::pair<std::string_view, KeySym>, 26> named = {{
        {"Space", XK_space}, {"Enter", XK_Return}, {"Tab", XK_Tab}, {"Escape", XK_Escape},
        {"Backspace", XK_BackSpace}, {"Delete", XK_Delete}, {"Insert", XK_Insert}, {"Home", XK_Home},
        {"End", XK_End}, {"PageUp", XK_Prior}, {"PageDown", XK_Next}, {"ArrowUp", XK_Up}, {"ArrowDown", XK_Down},
        {"ArrowLeft", XK_Left}, {"ArrowRight", XK_Right}, {"Minus", XK_minus}, {"Equal", XK_equal},
        {"Comma", XK_comma}, {"Period", XK_period}, {"Slash", XK_slash}, {"Backslash", XK_backslash},
        {"Semicolon", XK_semicolon}, {"Quote", XK_apostrophe}, {"Backquote", XK_grave},
        {"BracketLeft", XK_bracketleft}, {"BracketRight", XK_bracketright},
    }};
    for (auto& [name, sym] : named) {
        if (name == code)
            return sym;
    }
    if (code == "PrintScreen")
        return XK_Print;
    if (code == "Pause")
        return XK_Pause;
    return NoSymbol;
}

// Translates the portable modifier bits into the X state bits. Alt and Super have no fixed bit in
// X; the code relies on the customary layout, where they are Mod1 and Mod4. on_event() masks with
// these same four bits, so a modifier added here must be added there too.
unsigned x_modifiers(std::uint8_t m)
{
    unsigned out = 0;
    if (m & ModCtrl)
        out |= ControlMask;
    if (m & ModAlt)
        out |= Mod1Mask;
    if (m & ModShift)
        out |= ShiftMask;
    if (m & ModSuper)
        out |= Mod4Mask;
    return out;
}

// Caps Lock and Num Lock must not keep a shortcut from firing.
constexpr std::array<unsigned, 4> k_lock_masks = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// One registered shortcut together with what is needed to recognise its events and to release it
// again. The keycode and mask are kept because ungrab() must name the same combination that was
// grabbed.
struct Grab {
    Accelerator accelerator;
    std::string text; // as the page registered it
    std::string window;
    KeyCode keycode = 0;
    unsigned mask = 0;
    // True between the press and its release; on_event() matches a release by this flag instead of
    // by the modifiers.
    bool down = false;
};

class GlobalShortcutFacility final : public Facility {
public:
    explicit GlobalShortcutFacility(GtkHost& host) : m_host(host) {}

    ~GlobalShortcutFacility() override
    {
        // The filter holds a bare pointer to this object, so it has to go before the object does.
        if (m_filter)
            gdk_window_remove_filter(nullptr, on_event, this);
        for (auto& g : m_grabs)
            ungrab(g);
        // Xlib buffers requests; the flush sends the ungrabs now instead of leaving them in the
        // queue.
        if (Display* d = display())
            XFlush(d);
    }

    std::string_view name() const override { return "global-shortcut"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        const std::string& n = c.command;
        // Handled before the arguments are read, because this command needs none.
        if (n == "unregister_all") {
            for (auto& g : m_grabs)
                ungrab(g);
            m_grabs.clear();
            return reply(ok_null());
        }
        auto texts = shortcut_texts(c.args);
        if (!texts)
            return reply(invalid_arg(n, "shortcuts", "expected a shortcut text or a list of them"));
        // Every text is parsed before anything is changed, so one malformed shortcut in a list
        // fails the call with the grabs untouched.
        std::vector<Accelerator> parsed;
        for (auto& t : *texts) {
            auto a = parse_accelerator(t);
            if (!a)
                return reply(failure(a.error().display()));
            parsed.push_back(a.value());
        }
        // Only the first shortcut of a list is looked at, and an empty list answers false.
        if (n == "is_registered")
            return reply(ok_json(!parsed.empty() && find(parsed.front()) != m_grabs.end()));
        if (n == "unregister") {
            for (auto& a : parsed) {
                // Looked up afresh for each shortcut, as erase() invalidates iterators into the
                // vector. One that is not registered is skipped without an error.
                auto it = find(a);
                if (it != m_grabs.end()) {
                    ungrab(*it);
                    m_grabs.erase(it);
                }
            }
            return reply(ok_null());
        }
        // All of one call or none.
        std::size_t before = m_grabs.size();
        for (std::size_t i = 0; i < parsed.size(); ++i) {
            auto r = grab(parsed[i], (*texts)[i], c.window);
            if (!r) {
                // New grabs are appended at the end, so dropping from the back removes just those
                // of this call. With 2 before and the third of three new ones failing, the size
                // goes from 4 back to 2. A shortcut repeated within the list also ends here, since
                // its second grab() finds the first.
                while (m_grabs.size() > before) {
                    ungrab(m_grabs.back());
                    m_grabs.pop_back();
                }
                return reply(failure(r.error().display()));
            }
        }
        reply(ok_null());
    }

private:
    // Accepts a single "shortcut" or a list "shortcuts", the single one first. A list with one
    // element that is not a string is refused as a whole; an empty list is valid and yields no
    // texts.
    static std::optional<std::vector<std::string>> shortcut_texts(const nlohmann::json& args)
    {
        if (auto one = text_arg(args, "shortcut"))
            return std::vector<std::string>{*one};
        auto list = args.find("shortcuts");
        if (list == args.end() || !list->is_array())
            return std::nullopt;
        std::vector<std::string> out;
        for (auto& t : *list) {
            if (!t.is_string())
                return std::nullopt;
            out.push_back(t.get<std::string>());
        }
        return out;
    }

    // The X display, or nullptr when GDK runs on another backend or has no display. GDK's X11
    // functions may be called only after this check.
    static Display* display()
    {
        GdkDisplay* d = gdk_display_get_default();
        return d && GDK_IS_X11_DISPLAY(d) ? gdk_x11_display_get_xdisplay(d) : nullptr;
    }

    std::vector<Grab>::iterator find(const Accelerator& a)
    {
        return std::find_if(m_grabs.begin(), m_grabs.end(), [&](const Grab& g) { return g.accelerator == a; });
    }

    // Takes one shortcut from the X server and records it. The entry is stored only after the
    // server has accepted it, so a failure leaves m_grabs as it was.
    Result<void> grab(const Accelerator& a, const std::string& text, const std::string& window)
    {
        Display* d = display();
        if (!d)
            return Error::from_literal(ErrorKind::Unsupported,
                                       "global shortcuts need an X11 session; Wayland offers programs none");
        if (find(a) != m_grabs.end())
            return Error::from_literal(ErrorKind::InvalidInput, "the shortcut " + text + " is registered already");
        KeySym sym = keysym_of(a.key);
        // A keysym can be known and still sit on no key of the current layout; XKeysymToKeycode
        // then returns 0, which is never a valid keycode.
        KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
        if (code == 0)
            return Error::from_literal(ErrorKind::NotFound, "the key of " + text + " is not on this keyboard");
        Grab g{a, text, window, code, x_modifiers(a.modifiers)};
        GdkDisplay* gd = gdk_display_get_default();
        Window root = DefaultRootWindow(d);
        // XGrabKey reports a conflict as an asynchronous X error, which GDK would otherwise treat
        // as fatal. Popping the trap waits for the server and returns the error code.
        gdk_x11_display_error_trap_push(gd);
        // X matches the modifiers of a grab exactly, so each lock state needs a grab of its own:
        // Ctrl+K becomes four, from plain Control to Control with both locks.
        for (unsigned lock : k_lock_masks)
            XGrabKey(d, code, g.mask | lock, root, False, GrabModeAsync, GrabModeAsync);
        if (gdk_x11_display_error_trap_pop(gd) != 0) {
            // Some of the four grabs may have succeeded before another was refused; all are
            // released so that no half-taken shortcut remains.
            ungrab(g);
            return Error::from_literal(ErrorKind::InvalidInput, "the shortcut " + text + " is taken by another program");
        }
        if (!m_filter) {
            // A null window makes the filter see events of all windows, including those on the
            // root window, where the grabs report. It is installed with the first successful grab
            // and stays until the destructor.
            gdk_window_add_filter(nullptr, on_event, this);
            m_filter = true;
        }
        m_grabs.push_back(std::move(g));
        return {};
    }

    // Releases the combinations grab() asked for, one per lock state. Errors are ignored, and the
    // caller removes the entry from m_grabs.
    static void ungrab(const Grab& g)
    {
        Display* d = display();
        if (!d)
            return;
        GdkDisplay* gd = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gd);
        for (unsigned lock : k_lock_masks)
            XUngrabKey(d, g.keycode, g.mask | lock, DefaultRootWindow(d));
        gdk_x11_display_error_trap_pop_ignored(gd);
    }

    static GdkFilterReturn on_event(GdkXEvent* raw, GdkEvent*, gpointer data)
    {
        auto* self = static_cast<GlobalShortcutFacility*>(data);
        auto* e = static_cast<XEvent*>(raw);
        if (e->type != KeyPress && e->type != KeyRelease)
            return GDK_FILTER_CONTINUE;
        // Drops the lock and mouse button bits, which would otherwise make the comparison with the
        // stored mask fail.
        unsigned mask = e->xkey.state & (ControlMask | Mod1Mask | ShiftMask | Mod4Mask);
        bool press = e->type == KeyPress;
        for (auto& g : self->m_grabs) {
            // The modifiers may be let go before the key: a release belongs to the shortcut that was pressed.
            if (g.keycode != e->xkey.keycode || (press ? g.mask != mask : !g.down))
                continue;
            // For Ctrl+Shift+K with Ctrl let go first, the release of K arrives with Shift alone;
            // the flag set at the press still finds the entry.
            g.down = press;
            nlohmann::json payload{{"shortcut", g.text}, {"state", press ? "Pressed" : "Released"}};
            self->m_host.emit_to(g.window, "global-shortcut", payload.dump());
            // The event is consumed here, so GDK does not process the key any further.
            return GDK_FILTER_REMOVE;
        }
        return GDK_FILTER_CONTINUE;
    }

    GtkHost& m_host;
    // In order of registration, which the rollback in call() depends on, and with no accelerator
    // twice.
    std::vector<Grab> m_grabs;
    bool m_filter = false;
};

} // namespace

std::unique_ptr<Facility> make_global_shortcut_facility(GtkHost& host)
{
    return std::make_unique<GlobalShortcutFacility>(host);
}

} // namespace zv::facility
