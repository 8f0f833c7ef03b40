// A libFuzzer target of vlimport's changes (analyzers/data/import.h),
// called directly: every input is a data file for the demo image of a
// cartridge, which the import reads, checks, writes into a copy of the
// image and reads back. The input's first byte chooses the cartridge (6,
// 5, 3 or 1/2), its second the file's name (one of the cartridge's
// reports, its facts, or a JSON document), the rest is the file. A run
// must end with the changes or with faults, never otherwise; the image
// that a run changed, given the same file again, changes no more.
//
// VL_FUZZ_SEED_DIR, when set, names a directory into which the target
// writes its seeds before the fuzzing starts: the demo images' own CSV
// files and facts, and a few edited files.
#include "analyzers/data/cartridges.h"
#include "analyzers/data/import.h"
#include "analyzers/data/rows.h"
#include "framework/image_facts.h"
#include "framework/report.h"
#include "framework/rom_image.h"
#include "tools/romgen/demos.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct cartridge {
    romgen::bytes image;
    std::vector<std::string> names;  // the data files' names: the reports', the facts', a document
};

std::vector<cartridge> &cartridges_of_demos() {
    static std::vector<cartridge> all = [] {
        std::vector<cartridge> list;
        for (const romgen::demo &d : romgen::demos) {
            cartridge c{d.image(romgen::header_at::ffc0), {}};
            cartridges::opened o = cartridges::open_bytes(c.image.data(), c.image.size(), 0);
            c.names.push_back(o.which->facts_file);
            for (const framework::game_data *g : o.which->games) {
                for (const framework::report_info &r : g->reports)
                    c.names.push_back(std::string(r.name) + ".csv");
                c.names.push_back("vl" + std::to_string(g->number) + ".json");
            }
            framework::rom_close();
            list.push_back(std::move(c));
        }
        return list;
    }();
    return all;
}

void write_seed(const std::string &name, unsigned char game, unsigned char file, const std::string &text) {
    const char *dir = std::getenv("VL_FUZZ_SEED_DIR");
    if (dir == nullptr)
        return;
    if (std::FILE *f = std::fopen((std::string(dir) + "/" + name).c_str(), "wb")) {
        std::fputc(game, f);
        std::fputc(file, f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

// The demo images' own files, and a few that change something.
void seeds() {
    std::vector<cartridge> &all = cartridges_of_demos();
    for (std::size_t n = 0; n < all.size(); ++n) {
        cartridge &c = all[n];
        cartridges::opened o = cartridges::open_bytes(c.image.data(), c.image.size(), 0);
        std::string facts;
        framework::report *out = framework::report_into(facts);
        framework::write_image_facts(out, framework::view::csv, framework::read_image_facts());
        framework::report_end(out);
        write_seed("facts" + std::to_string(n), static_cast<unsigned char>(n), 0, facts);
        std::size_t file = 1;
        for (const framework::game_data *g : o.which->games) {
            framework::game_run *run = g->start();
            for (std::size_t k = 0; k < g->reports.size(); ++k, ++file)
                write_seed(std::string(g->reports[k].name), static_cast<unsigned char>(n),
                           static_cast<unsigned char>(file), cartridges::report_csv(*g, run, k));
            g->finish(run);
            ++file;
        }
        framework::rom_close();
    }
    write_seed("hp-name", 0, 1, "no,hp,name\r\n5,70,\xE3\x82\xB9\xE3\x83\xA9\xE3\x82\xA4\xE3\x83\xA0\r\n");
    write_seed("range", 0, 12, "no,enemy_min\r\n1,100\r\n67,100\r\n");
    write_seed("json", 0, 13,
               "{\"game\": 6, \"reports\": {\"vl6monitem\": {\"rows\": [{\"no\": 5, \"drop_item_name\": "
               "\"\xE3\x82\xA2\xE3\x82\xA4\xE3\x83\x86\xE3\x83\xA0" "010\"}]}}}");
    write_seed("game5-range", 1, 10, "no,range_min,range_max\r\n1,60,70\r\n");
    write_seed("game2-party", 3, 14, "no,slot,sub_party_1\r\n0,0,5\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    seeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    std::vector<cartridge> &all = cartridges_of_demos();
    cartridge &c = all[data[0] % all.size()];
    std::vector<importer::data_file> files{
        {c.names[data[1] % c.names.size()], std::string(reinterpret_cast<const char *>(data + 2), size - 2)}};
    romgen::bytes image = c.image;
    bool changed = false;
    importer::original_bytes before;
    importer::faults found;
    bool ok = importer::import_data("fuzz.smc", image.data(), image.size(), 0, files, changed, before, found);
    if (ok != (found.count == 0) || (!ok && found.listed.empty()))
        __builtin_trap();
    if (ok && changed) {
        // The changed image holds what the file asks: the same file
        // changes nothing more (or is refused for the image's facts,
        // which the change of the checksum made others).
        romgen::bytes again = image;
        importer::original_bytes none;
        bool changed_again = false;
        importer::faults second;
        if (importer::import_data("fuzz.smc", again.data(), again.size(), 0, files, changed_again, none, second) &&
            changed_again)
            __builtin_trap();
    }
    return 0;
}
