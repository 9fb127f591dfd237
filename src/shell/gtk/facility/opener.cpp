// Links handed to the desktop's handler, and files shown in the file
// manager. Only addresses of the opener's scope leave the program.

#include "prikazy/app_handle.hpp"
#include "shell/facility/opener_rozsah.hpp"
#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <array>
#include <filesystem>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 2> k_commands = {{{"open_url"}, {"reveal_item_in_dir"}}};

// Takes back the Reply that open_url() put on the heap and answers it once the launch has
// succeeded or failed. The unique_ptr frees it on both paths.
void on_launched(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri_finish(result, &error)) {
        (*reply)(ok_null());
        return;
    }
    // The message is copied before the error that owns it is cleared.
    std::string text = error ? error->message : "unknown reason";
    g_clear_error(&error);
    (*reply)(failure("the desktop could not open the address: " + text));
}

class OpenerFacility final : public Facility {
public:
    explicit OpenerFacility(GtkHost& host) : m_host(host) {}
    std::string_view name() const override { return "opener"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    // Handles opening an address in open_url() and showing a file here.
    void call(Call c, Reply reply) override
    {
        if (c.command == "open_url")
            return open_url(c, std::move(reply));
        // One path, or the first of a list.
        std::optional<std::string> path = text_arg(c.args, "path");
        // A single "path" wins over the list. Of "paths" only the first element counts: ["/a",
        // "/b"] shows /a.
        if (auto paths = c.args.find("paths"); !path && paths != c.args.end() && paths->is_array()
                                                && !paths->empty() && paths->front().is_string())
            path = paths->front().get<std::string>();
        if (!path)
            return reply(invalid_arg(c.command, "path", "expected a text"));
        std::filesystem::path p(*path);
        std::error_code ec;
        // A relative path would depend on the program's working directory, so it is refused. The
        // error_code overload of exists() reports trouble as false instead of throwing, and the
        // page gets the same answer.
        if (!p.is_absolute() || !std::filesystem::exists(p, ec))
            return reply(failure("there is no file " + *path + " to show"));
        m_host.app().reveal_path(p);
        reply(ok_null());
    }

private:
    // Checks the address against the scope of the host's context and starts the launch. The reply
    // comes later, from on_launched().
    void open_url(const Call& c, Reply reply)
    {
        auto url = text_arg(c.args, "url");
        if (!url)
            return reply(invalid_arg(c.command, "url", "expected a text"));
        // Naming the program to open with would let a page start any program.
        if (auto with = c.args.find("with"); with != c.args.end() && !with->is_null())
            return reply(failure("the opener opens addresses only with the desktop's own handler"));
        auto checked = check_open_url(m_host.context().opener_scope, *url);
        if (!checked)
            return reply(failure(checked.error().display()));
        GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gdk_display_get_default());
        // The address launched is the one check_open_url() returned, not the page's raw text. The
        // Reply moves to the heap because the call returns before the launch has ended.
        g_app_info_launch_default_for_uri_async(checked.value().c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr,
                                                on_launched, new Reply(std::move(reply)));
        // GDK handed out this launch context with a reference of its own, which is given back
        // here.
        g_object_unref(launch);
    }

    GtkHost& m_host;
};

} // namespace

std::unique_ptr<Facility> make_opener_facility(GtkHost& host)
{
    return std::make_unique<OpenerFacility>(host);
}

} // namespace zv::facility
