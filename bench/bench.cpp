// Measures every analyser and decoder against simply reading its input:
// whole-process wall time and peak memory of `analyzer image dir` and of
// `cat image` (to /dev/null), on each game's full-size demo image with its
// title found early and on one without any title (searched to its end).
// The analyser writes into an empty directory each time; the image is in
// the page cache for both, and the runs of the two commands alternate.
// Then each decoder in each of its modes, `decoder -x source /dev/null`,
// against `cat source` on the same source in the same way, and next to
// them the floors of vlfloor on the same source: a bare chain of dependent
// lookups, one a bit, and a plain loop of one lookup a byte.
//
//   vlbench vllaunch vlfloor bin-dir [runs]
#include "tools/romgen/demos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct sample {
    double seconds;
    long max_rss_kib;
};

std::string launcher;

// One measured run through the launcher, which reports time and memory.
sample run_once(const std::vector<std::string> &command) {
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> args{const_cast<char *>(launcher.c_str())};
        for (const std::string &a : command)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    char buf[128] = {};
    ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    sample s{};
    if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(buf, "%lf %ld", &s.seconds, &s.max_rss_kib) != 2) {
        std::fprintf(stderr, "vlbench: %s failed\n", command[0].c_str());
        std::exit(1);
    }
    return s;
}

struct summary {
    double median_seconds;
    long max_rss_kib;
};

summary summarise(std::vector<sample> samples) {
    std::sort(samples.begin(), samples.end(), [](const sample &a, const sample &b) { return a.seconds < b.seconds; });
    long rss = 0;
    for (const sample &s : samples)
        rss = std::max(rss, s.max_rss_kib);
    return {samples[samples.size() / 2].seconds, rss};
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: vlbench vllaunch vlfloor bin-dir [runs]\n");
        return 1;
    }
    launcher = argv[1];
    std::string floor_program = argv[2];
    std::string bin = argv[3];
    int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 21;
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vlbench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string image = (dir / "image.smc").string();
    std::string out = (dir / "out").string();

    struct image_case {
        const char *what;
        romgen::header_at where;
    };
    const image_case cases[] = {
        {"title found early", romgen::header_at::ffc0},
        {"no title", romgen::header_at::none},
    };
    std::printf("Demo images, %d runs each: median wall time, peak resident memory\n\n", runs);
    std::printf("%-12s %-18s %9s %9s %6s %9s %9s %6s\n", "program", "image", "ms", "cat ms", "ratio", "KiB",
                "cat KiB", "ratio");
    for (const romgen::demo &d : romgen::demos) {
        for (const image_case &c : cases) {
            romgen::bytes rom = d.image(c.where);
            romgen::write_file(image, rom);
            for (const char *analyzer : d.analyzers) {
                if (analyzer == nullptr)
                    continue;
                std::string program = bin + "/" + analyzer;
                run_once({"/bin/cat", image});  // into the page cache
                std::vector<sample> cat, tool;
                for (int i = 0; i < runs; ++i) {
                    cat.push_back(run_once({"/bin/cat", image}));
                    fs::remove_all(out);
                    fs::create_directories(out);
                    tool.push_back(run_once({program, image, out}));
                }
                summary sc = summarise(cat);
                summary st = summarise(tool);
                std::printf("%-12s %-18s %9.2f %9.2f %6.2f %9ld %9ld %6.2f\n", analyzer, c.what,
                            st.median_seconds * 1e3, sc.median_seconds * 1e3, st.median_seconds / sc.median_seconds,
                            st.max_rss_kib, sc.max_rss_kib,
                            static_cast<double>(st.max_rss_kib) / static_cast<double>(sc.max_rss_kib));
            }
        }
    }

    // vlexport on each demo image against the game's analyser (for the
    // cartridge of games 1 and 2, against both analysers, one run after
    // the other), without and with the JSON documents, the three
    // alternating with cat.
    std::string exporter = bin + "/vlexport";
    if (fs::exists(exporter)) {
        std::printf("\nvlexport on the demo images (title found early), %d runs each: median wall time\n\n", runs);
        std::printf("%-12s %9s %9s %9s %9s %8s %8s\n", "image", "cat ms", "analyser", "export", "export -j",
                    "/analyser", "-j /anal.");
        for (const romgen::demo &d : romgen::demos) {
            romgen::write_file(image, d.image(romgen::header_at::ffc0));
            run_once({"/bin/cat", image});
            std::vector<sample> cat, analysers, csv, json;
            for (int i = 0; i < runs; ++i) {
                cat.push_back(run_once({"/bin/cat", image}));
                double seconds = 0;
                for (const char *analyzer : d.analyzers) {
                    if (analyzer == nullptr)
                        continue;
                    fs::remove_all(out);
                    fs::create_directories(out);
                    seconds += run_once({bin + "/" + analyzer, image, out}).seconds;
                }
                analysers.push_back({seconds, 0});
                fs::remove_all(out);
                fs::create_directories(out);
                csv.push_back(run_once({exporter, image, out}));
                fs::remove_all(out);
                fs::create_directories(out);
                json.push_back(run_once({exporter, "-j", image, out}));
            }
            double c = summarise(cat).median_seconds, a = summarise(analysers).median_seconds;
            double e = summarise(csv).median_seconds, j = summarise(json).median_seconds;
            std::string name = std::string("vl") + d.game + "demo.smc";
            std::printf("%-12s %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f\n", name.c_str(), c * 1e3, a * 1e3, e * 1e3,
                        j * 1e3, e / a, j / a);
        }
    }

    // vldiff on the 4 MiB demo images, each against a copy with a byte
    // changed in a table and one outside every table, against vlexport on
    // the first image (CSV files only), the two alternating with cat.
    std::string differ = bin + "/vldiff";
    if (fs::exists(differ) && fs::exists(exporter)) {
        std::printf("\nvldiff on two 4 MiB images against vlexport on one, %d runs each: median wall time\n\n", runs);
        std::printf("%-12s %9s %9s %9s %8s\n", "image", "cat ms", "export", "vldiff", "/export");
        std::string other = (dir / "other.smc").string();
        for (const romgen::demo &d : romgen::demos) {
            romgen::bytes rom = d.image(romgen::header_at::ffc0);
            if (rom.size() != std::size_t{4} << 20)
                continue;
            romgen::write_file(image, rom);
            rom[0x20200] ^= 1;
            rom[0x3F0000] ^= 1;
            romgen::write_file(other, rom);
            run_once({"/bin/cat", image});
            run_once({"/bin/cat", other});
            std::vector<sample> cat, csv, diffs;
            for (int i = 0; i < runs; ++i) {
                cat.push_back(run_once({"/bin/cat", image}));
                fs::remove_all(out);
                fs::create_directories(out);
                csv.push_back(run_once({exporter, image, out}));
                fs::remove_all(out);
                fs::create_directories(out);
                diffs.push_back(run_once({"--differs", differ, image, other, out}));
            }
            double c = summarise(cat).median_seconds, e = summarise(csv).median_seconds;
            double v = summarise(diffs).median_seconds;
            std::string name = std::string("vl") + d.game + "demo.smc";
            std::printf("%-12s %9.2f %9.2f %9.2f %8.2f\n", name.c_str(), c * 1e3, e * 1e3, v * 1e3, v / e);
        }
    }

    // vlimport on the game-6 demo image (4 MiB) with all twelve of its CSV
    // files, against vlexport writing them: unchanged (the image is
    // written as it is), with one value and one name changed in one file
    // (the changes written, the copy read back), and the same as a BPS
    // patch; all alternating with vlexport and cat, each writing a new
    // file.
    std::string importer = bin + "/vlimport";
    if (fs::exists(importer) && fs::exists(exporter)) {
        romgen::write_file(image, romgen::find_demo("6")->image(romgen::header_at::ffc0));
        fs::path data = dir / "data";
        fs::path edited = dir / "edited";
        fs::create_directories(data);
        run_once({exporter, image, data.string()});
        fs::copy(data, edited);
        // Monster 5: HP 70 and a name of its own.
        fs::path monsters = edited / "vl6monparam.csv";
        std::string text;
        {
            std::FILE *in = std::fopen(monsters.c_str(), "rb");
            char block[4096];
            for (std::size_t n; in != nullptr && (n = std::fread(block, 1, sizeof block, in)) > 0;)
                text.append(block, n);
            if (in != nullptr)
                std::fclose(in);
        }
        std::size_t row = text.find("\r\n5,");
        std::size_t hp = row == std::string::npos ? row : text.find(',', text.find(',', row + 4) + 1);
        if (hp == std::string::npos) {
            std::fprintf(stderr, "vlbench: no row 5 in %s\n", monsters.c_str());
            return 1;
        }
        std::size_t name = row + 4;
        text.replace(hp + 1, text.find(',', hp + 1) - hp - 1, "70");
        text.replace(name, text.find(',', name) - name, "ABC");
        romgen::write_file(monsters.string(), romgen::bytes(text.begin(), text.end()));
        auto files_of = [](const fs::path &d) {
            std::vector<std::string> files;
            for (const auto &entry : fs::directory_iterator(d))
                if (entry.path().extension() == ".csv")
                    files.push_back(entry.path().string());
            std::sort(files.begin(), files.end());
            return files;
        };
        std::string target = (dir / "imported.smc").string();
        auto command = [&](std::vector<std::string> options, const fs::path &d) {
            std::vector<std::string> c{importer};
            c.insert(c.end(), options.begin(), options.end());
            c.push_back(image);
            for (const std::string &f : files_of(d))
                c.push_back(f);
            c.push_back(target);
            return c;
        };
        std::printf("\nvlimport on vl6demo.smc (4 MiB) with its twelve CSV files, %d runs each: median wall time\n\n",
                    runs);
        std::printf("%-34s %9s %9s\n", "run", "ms", "/vlexport");
        run_once({"/bin/cat", image});
        std::vector<sample> cat, exported, same, changed, patch;
        for (int i = 0; i < runs; ++i) {
            cat.push_back(run_once({"/bin/cat", image}));
            fs::remove_all(out);
            fs::create_directories(out);
            exported.push_back(run_once({exporter, image, out}));
            fs::remove(target);
            same.push_back(run_once(command({}, data)));
            fs::remove(target);
            changed.push_back(run_once(command({}, edited)));
            fs::remove(target);
            patch.push_back(run_once(command({"-b"}, edited)));
        }
        double e = summarise(exported).median_seconds;
        const struct {
            const char *what;
            const std::vector<sample> *samples;
        } rows[] = {
            {"cat", &cat},
            {"vlexport", &exported},
            {"vlimport, nothing changed", &same},
            {"vlimport, a value and a name", &changed},
            {"vlimport -b, a value and a name", &patch},
        };
        for (const auto &r : rows) {
            double m = summarise(*r.samples).median_seconds;
            std::printf("%-34s %9.2f %9.2f\n", r.what, m * 1e3, m / e);
        }
    }

    // The decoders: every mode of each on a source of pseudo-random bytes
    // of 1 MiB and of 64 MiB (memory must not grow with the source), the
    // decoded text going to /dev/null as cat's output does; then the floors
    // on the same source. A step is a bit of the source in message-string
    // mode and the chain, a byte in the other modes and the table loop.
    const struct {
        std::string program;
        const char *mode;
        const char *what;
        int steps_per_byte;
    } decoder_modes[] = {
        {bin + "/vl3decoder", "-s", "system", 1},       {bin + "/vl3decoder", "-m", "message", 8},
        {bin + "/vl5decoder", "-s", "system", 1},       {bin + "/vl5decoder", "-m", "message", 8},
        {bin + "/vl6decoder", "-s", "system", 1},       {bin + "/vl6decoder", "-m", "message", 8},
        {bin + "/vl12decoder", "-s", "single-byte", 1}, {bin + "/vl12decoder", "-m", "multi-byte", 1},
        {floor_program, "chain", "bit chain", 8},       {floor_program, "table", "byte table", 1},
    };
    const struct {
        const char *what;
        std::size_t bytes;
        int runs;
    } sources[] = {
        {"1 MiB", std::size_t{1} << 20, runs},
        {"64 MiB", std::size_t{64} << 20, std::max(1, runs / 6)},
    };
    std::string source = (dir / "source.bin").string();
    std::printf("\nDecoders and their floors on random bytes: median wall time, time a step, peak resident memory\n\n");
    std::printf("%-12s %-12s %-7s %5s %9s %9s %6s %8s %9s %9s %6s\n", "program", "mode", "source", "runs", "ms",
                "cat ms", "ratio", "ns/step", "KiB", "cat KiB", "ratio");
    for (const auto &src : sources) {
        {
            romgen::bytes data(src.bytes);
            std::mt19937 rng(12345);
            for (unsigned char &b : data)
                b = static_cast<unsigned char>(rng() >> 24);
            romgen::write_file(source, data);
        }
        for (const auto &dm : decoder_modes) {
            run_once({"/bin/cat", source});  // into the page cache
            std::vector<sample> cat, tool;
            for (int i = 0; i < src.runs; ++i) {
                cat.push_back(run_once({"/bin/cat", source}));
                tool.push_back(run_once({dm.program, dm.mode, source, "/dev/null"}));
            }
            summary sc = summarise(cat);
            summary st = summarise(tool);
            double steps = static_cast<double>(src.bytes) * dm.steps_per_byte;
            std::printf("%-12s %-12s %-7s %5d %9.2f %9.2f %6.2f %8.3f %9ld %9ld %6.2f\n",
                        fs::path(dm.program).filename().c_str(), dm.what, src.what, src.runs,
                        st.median_seconds * 1e3, sc.median_seconds * 1e3, st.median_seconds / sc.median_seconds,
                        st.median_seconds / steps * 1e9, st.max_rss_kib, sc.max_rss_kib,
                        static_cast<double>(st.max_rss_kib) / static_cast<double>(sc.max_rss_kib));
            std::fflush(stdout);
        }
    }
    fs::remove_all(dir);
    return 0;
}
