// Path texts for the pages: the folder-name arithmetic, and the user's
// folders by the numbers the pages' path module uses.

#include "kontext/kontext.hpp"
#include "platforma/prostredi.hpp"
#include "platforma/slozky.hpp"
#include "platforma/stazene.hpp"
#include "shell/facility/registry.hpp"

#include <array>
#include <filesystem>

namespace zv::facility {

namespace {

namespace fs = std::filesystem;

constexpr std::array<CommandEntry, 9> k_commands = {{
    {"basename"}, {"dirname"}, {"extname"}, {"is_absolute"}, {"join"}, {"normalize"}, {"resolve"},
    {"resolve_directory"},
    // The program carries no helper programs of its own.
    {"resolve_external_bin", Support::NotSupported},
}};

// The numbers of the pages' folder list; the ones the desktop has no clear place for are left out.
enum class BaseDirectory {
    Config = 3,
    Data = 4,
    LocalData = 5,
    Download = 7,
    Temp = 12,
    AppConfig = 13,
    AppData = 14,
    AppLocalData = 15,
    Home = 21,
};

// Maps a page's folder number to a path. Config and Data share the roaming folder, so 3 and 4 give
// the same answer, as do 13 and 14 with the bundle identifier added.
Result<fs::path> base_folder(int number)
{
    // Appends the bundle identifier as one more folder and passes an error through unchanged.
    auto with_id = [](Result<fs::path> p) -> Result<fs::path> {
        if (!p)
            return p;
        return p.value() / std::string(k_bundle_identifier);
    };
    // The enum class has int as its underlying type, so casting a number it does not list is well
    // defined. Such a number, 6 for example, matches no case and ends in the Unsupported error
    // below.
    switch (static_cast<BaseDirectory>(number)) {
    case BaseDirectory::Config:
    case BaseDirectory::Data:
        return platforma::roaming_data_folder();
    case BaseDirectory::LocalData:
        return platforma::local_data_folder();
    case BaseDirectory::Download:
        return platforma::downloads_folder();
    case BaseDirectory::Temp:
        return fs::temp_directory_path();
    case BaseDirectory::AppConfig:
    case BaseDirectory::AppData:
        return with_id(platforma::roaming_data_folder());
    case BaseDirectory::AppLocalData:
        return with_id(platforma::local_data_folder());
    case BaseDirectory::Home:
        // HOME is tried before USERPROFILE. A relative value is passed over, because the result
        // would then depend on the working directory.
        for (const char* name : {"HOME", "USERPROFILE"}) {
            if (auto v = environment_variable(name); v && fs::path(*v).is_absolute())
                return fs::path(*v);
        }
        return Error::from_literal(ErrorKind::NotFound, "the home folder is not known");
    }
    return Error::from_literal(ErrorKind::Unsupported,
                               "the folder number " + std::to_string(number) + " has no place on this system");
}

std::string text(const fs::path& p)
{
    // The generic form has '/' as separator on every platform, so pages see one style of path.
    return p.generic_string();
}

class PathFacility final : public Facility {
public:
    std::string_view name() const override { return "path"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call c, Reply reply) override
    {
        const std::string& n = c.command;
        if (n == "join" || n == "resolve") {
            auto paths = c.args.find("paths");
            if (paths == c.args.end() || !paths->is_array())
                return reply(invalid_arg(n, "paths", "expected a list of texts"));
            fs::path out;
            for (auto& p : *paths) {
                if (!p.is_string())
                    return reply(invalid_arg(n, "paths", "expected a list of texts"));
                // The operator puts in separators as needed, and an absolute piece replaces what
                // came before: "a" and "/b" give "/b".
                out /= p.get<std::string>();
            }
            // A relative result is placed under the process's working directory; the file need not
            // exist.
            if (n == "resolve")
                out = fs::absolute(out);
            // Normalizing works on the text alone and follows no links: "a", "b" and "../c" give
            // "a/c".
            return reply(ok_json(text(out.lexically_normal())));
        }
        if (n == "resolve_directory") {
            auto directory = c.args.find("directory");
            if (directory == c.args.end() || !directory->is_number_integer())
                return reply(invalid_arg(n, "directory", "expected a folder number"));
            auto base = base_folder(directory->get<int>());
            if (!base)
                return reply(failure(base.error().display()));
            fs::path out = base.value();
            // An empty rest is skipped because appending it would leave a trailing separator,
            // "/home/u/" in place of "/home/u".
            if (auto rest = text_arg(c.args, "path"); rest && !rest->empty())
                out /= *rest;
            return reply(ok_json(text(out.lexically_normal())));
        }
        auto path = text_arg(c.args, "path");
        if (!path)
            return reply(invalid_arg(n, "path", "expected a text"));
        fs::path p(*path);
        if (n == "basename") {
            std::string base = text(p.filename());
            // The ending is cut only when something remains: "b.txt" with ".txt" gives "b", but a
            // file named ".txt" keeps its name. ext is compared as plain text, so it must include
            // its dot.
            if (auto ext = text_arg(c.args, "ext"); ext && base.size() > ext->size() && base.ends_with(*ext))
                base.resize(base.size() - ext->size());
            return reply(ok_json(base));
        }
        if (n == "dirname")
            return reply(ok_json(text(p.parent_path())));
        if (n == "extname") {
            // Only the last ending counts: "a.tar.gz" gives "gz". A leading dot does not start an
            // extension, so ".profile" is answered with the failure.
            std::string ext = text(p.extension());
            if (ext.empty())
                return reply(failure("the path " + *path + " has no extension"));
            return reply(ok_json(ext.substr(1)));
        }
        if (n == "is_absolute")
            return reply(ok_json(p.is_absolute()));
        // Only normalize gets this far: "a/./b/../c" gives "a/c".
        return reply(ok_json(text(p.lexically_normal())));
    }
};

} // namespace

std::unique_ptr<Facility> make_path_facility(Host&)
{
    return std::make_unique<PathFacility>();
}

} // namespace zv::facility
