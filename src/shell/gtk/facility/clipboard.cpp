// The desktop clipboard's text, through GTK.

#include "shell/facility/registry.hpp"
#include "shell/gtk/facility/gtk_host.hpp"

#include <array>

namespace zv::facility {

namespace {

constexpr std::array<CommandEntry, 2> k_commands = {{{"read_text"}, {"write_text"}}};

void on_text(GtkClipboard*, const gchar* text, gpointer data)
{
    std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
    // No text on the clipboard (empty, or a picture) reads as an empty text.
    (*reply)(ok_json(text ? text : ""));
}

class ClipboardFacility final : public Facility {
public:
    std::string_view name() const override { return "clipboard-manager"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
        if (!clipboard)
            return reply(failure("the desktop has no clipboard"));
        if (c.command == "read_text") {
            gtk_clipboard_request_text(clipboard, on_text, new Reply(std::move(reply)));
            return;
        }
        auto text = text_arg(c.args, "text");
        if (!text)
            return reply(invalid_arg(c.command, "text", "expected a text"));
        gtk_clipboard_set_text(clipboard, text->data(), static_cast<gint>(text->size()));
        // A clipboard manager keeps the text once the program has ended.
        gtk_clipboard_store(clipboard);
        reply(ok_null());
    }
};

} // namespace

std::unique_ptr<Facility> make_clipboard_facility(GtkHost&)
{
    return std::make_unique<ClipboardFacility>();
}

} // namespace zv::facility
