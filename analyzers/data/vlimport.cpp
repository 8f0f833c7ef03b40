// vlimport: writes a copy of an image with the values that edited data
// files (vlexport's CSV files and JSON documents) change, or the IPS or
// BPS patch from the image to that copy.
//
// The run: command line, the image read whole (and the destination not
// it), every data file read whole, the changes found, written and read
// back (import.h), then the one output, or the faults and nothing.
#include "cartridges.h"
#include "import.h"

#include "framework/cli.h"
#include "framework/file_identity.h"
#include "framework/files.h"
#include "framework/patch.h"

#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace {

// The help text's lines after the game options'.
const char *const own_help_lines[] = {
    "\t-b\twrite a BPS patch instead of the image",
    "\t-i\twrite an IPS patch instead of the image",
};

// The largest data file read: far more than any document of these games
// (vlexport's largest is under 3 MiB), and a bound to the memory that
// reading one takes.
constexpr std::int64_t max_data_size = std::int64_t{16} << 20;

// A destination that is one of the inputs (under any name) is never
// created: creating it would empty the input.
void refuse_input(std::FILE *fp, const char *dst) {
    if (framework::same_file(fp, dst)) {
        std::fclose(fp);
        errno = EBUSY;
        framework::error_exit("Cannot create file - %s:", dst);
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<std::string> files;
    framework::command_line cl = framework::scan_command_files(argc, argv, cartridges::choices(), "bi", files);
    if (cl.help) {
        std::printf("VELMORANTIS ROM-image importer\n");
        std::printf("%s: [option] src-filename data-file... dst-filename\n", framework::get_progname());
        for (const char *line : cartridges::choice_help("image"))
            std::printf("%s\n", line);
        for (const char *line : own_help_lines)
            std::printf("%s\n", line);
        std::printf("\t-h\tdisplay this help and exit\n");
        std::printf("\n");
        return framework::help_status();
    }
    if (cl.invalid)
        framework::error_exit("Invalid option");
    if (files.size() < 3)
        framework::error_exit("Too few arguments");
    bool bps = (cl.switches & 1) != 0;
    bool ips = (cl.switches & 2) != 0;
    if (bps && ips)
        framework::error_exit("Options -b and -i cannot be given together");
    const char *src = files.front().c_str();
    const char *dst = files.back().c_str();
    // An output is named within the programs' path buffers.
    if (files.back().size() >= framework::path_size) {
        errno = ENAMETOOLONG;
        framework::error_exit("Cannot create file - %s:", dst);
    }

    std::FILE *fp = framework::open_input(src);
    std::int64_t size = fp != nullptr ? framework::file_size(fp) : -1;
    if (size < 0) {
        if (fp != nullptr)
            std::fclose(fp);
        framework::error_exit("Invalid ROM-Image file - %s", src);
    }
    refuse_input(fp, dst);
    if (size > static_cast<std::int64_t>(framework::max_patched_size)) {
        std::fclose(fp);
        framework::error_exit("ROM-Image file larger than 16 MiB - %s", src);
    }
    auto source_size = static_cast<std::size_t>(size);
    framework::file_block source = framework::block_for(source_size);
    framework::read_whole(fp, source_size, source.get());
    std::fclose(fp);

    std::vector<importer::data_file> data;
    for (std::size_t i = 1; i + 1 < files.size(); ++i) {
        const char *path = files[i].c_str();
        fp = framework::open_input(path);
        size = fp != nullptr ? framework::file_size(fp) : -1;
        if (size < 0) {
            if (fp != nullptr)
                std::fclose(fp);
            framework::error_exit("Invalid data file - %s", path);
        }
        refuse_input(fp, dst);
        if (size > max_data_size) {
            std::fclose(fp);
            framework::error_exit("Data file larger than 16 MiB - %s", path);
        }
        importer::data_file file{files[i], std::string(static_cast<std::size_t>(size), '\0')};
        framework::read_whole(fp, file.bytes.size(), reinterpret_cast<unsigned char *>(file.bytes.data()));
        std::fclose(fp);
        data.push_back(std::move(file));
    }

    bool changed = false;
    importer::original_bytes before;
    importer::faults found;
    if (!importer::import_data(src, source.get(), source_size, cl.choice, data, changed, before, found)) {
        for (const std::string &line : found.listed)
            framework::error_report("%s", line.c_str());
        if (found.count > found.listed.size())
            framework::error_report("%s more faults not listed (the first %s are)",
                                    std::to_string(found.count - found.listed.size()).c_str(),
                                    std::to_string(found.listed.size()).c_str());
        framework::error_exit("%s fault%s, nothing written", std::to_string(found.count).c_str(),
                              found.count == 1 ? "" : "s");
    }

    // The image asked for is in source now; a patch is made from a copy of
    // it with the bytes that changed put back.
    std::span<const unsigned char> to(source.get(), source_size);
    std::vector<unsigned char> patch;
    if (bps || ips) {
        std::vector<unsigned char> from(to.begin(), to.end());
        if (changed)
            before.restore(from.data());
        framework::patch_error error;
        if (bps)
            patch = framework::write_bps(from, to);
        else if (!framework::write_ips(from, to, patch, error))
            framework::error_exit("Cannot write an IPS patch: %s", error.message.c_str());
        to = patch;
    }
    framework::output_file file{};
    if (!framework::output_open(file, dst))
        framework::error_exit("Cannot create file - %s:", dst);
    errno = 0;
    bool complete = to.empty() || std::fwrite(to.data(), 1, to.size(), file.fp) == to.size();
    int err = complete ? 0 : errno != 0 ? errno : EIO;
    if (!framework::output_close(file, complete)) {
        if (err != 0)
            errno = err;
        framework::error_exit("Cannot create file - %s:", dst);
    }
    return 0;
}
