// A libFuzzer target of one program of the suite: the program's own main,
// its source compiled once more with main renamed vl_program_main, run on
// every input as its image, its dump or its command line.
//
// - Images (VL_FUZZ_GAME: an analyser's or vlexport's game, "any" for
//   vlexport on every cartridge, chosen by the input's first byte): the
//   input is laid over the bytes that the program reads of the game's demo
//   image, found by running it once on the demo image and noting its reads
//   (the title search's read-ahead left out), range after range; bytes the
//   input does not reach keep the demo's. Its first five bytes (after the
//   game's) give the shape of the file: a copier header of any length in
//   front of the image, and a length at which the file is cut anywhere
//   (the demo's whole size in the seeds). The reports go into a directory
//   beside it.
//   With VL_FUZZ_AGAINST (vldiff), the image so made is the second file,
//   compared with the demo image itself.
// - Dumps (VL_FUZZ_OPTION -s or -m): the input is the source file.
// - Command lines (VL_FUZZ_COMMAND_LINE): the input, split at line ends,
//   is the arguments, in a directory that holds a short image (rom.smc)
//   and a dump (dump.bin); arguments that could reach outside it (absolute,
//   or with "..") are not run.
//
// A fatal error ends the program through exit(), which the link wraps: the
// run returns to the harness, which closes the files and frees the blocks
// that the program left open (those of malloc and those of operator new,
// which the harness replaces), so no state passes to the next input. The
// program's standard output and error go nowhere.
//
// VL_FUZZ_SEED_DIR, when set, names a directory into which the target
// writes its seeds (the demo's own bytes, typical command lines) before
// the fuzzing starts. VL_FUZZ_INPUT_FILE, when set, names a file into which
// it writes what the program is given for each input it runs (the whole
// image, the dump, the arguments a line each), so that a finding can be
// run again with the ordinary program.
#include "framework/rom_image.h"
#include "tools/romgen/demos.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

int vl_program_main(int argc, char **argv);

extern "C" {
[[noreturn]] void __real_exit(int status);
void *__real_malloc(std::size_t n);
void *__real_calloc(std::size_t count, std::size_t size);
void *__real_realloc(void *p, std::size_t n);
void *__real_aligned_alloc(std::size_t alignment, std::size_t n);
void __real_free(void *p);
std::FILE *__real_fopen(const char *path, const char *mode);
std::FILE *__real_fopen64(const char *path, const char *mode);
std::FILE *__real_fdopen(int fd, const char *mode);
int __real_fclose(std::FILE *fp);
std::size_t __real_fread(void *buf, std::size_t size, std::size_t count, std::FILE *fp);
}

namespace {

// ---- What a run leaves behind ----------------------------------------------

constexpr int most_blocks = 1 << 14;
constexpr int most_files = 64;
void *blocks[most_blocks];
int block_count = 0;
void *files[most_files];
int file_count = 0;
bool in_run = false;
std::jmp_buf fatal;
int fatal_status = 0;

void keep(void **set, int &count, int most, void *p) {
    if (p != nullptr && count < most)
        set[count++] = p;
}

void forget(void **set, int &count, void *p) {
    for (int i = count - 1; i >= 0; --i)
        if (set[i] == p) {
            set[i] = set[--count];
            return;
        }
}

// The reads of the image while the ranges are found: its title search
// reads ahead in blocks of this size, which are left out.
constexpr std::size_t read_ahead = 64 * 1024;
bool noting_reads = false;
std::vector<std::pair<long, long>> *reads = nullptr;

}  // namespace

extern "C" {

[[noreturn]] void __wrap_exit(int status) {
    if (in_run) {
        fatal_status = status;
        std::longjmp(fatal, 1);
    }
    __real_exit(status);
}

void *__wrap_malloc(std::size_t n) {
    void *p = __real_malloc(n);
    if (in_run)
        keep(blocks, block_count, most_blocks, p);
    return p;
}

void *__wrap_calloc(std::size_t count, std::size_t size) {
    void *p = __real_calloc(count, size);
    if (in_run)
        keep(blocks, block_count, most_blocks, p);
    return p;
}

void *__wrap_aligned_alloc(std::size_t alignment, std::size_t n) {
    void *p = __real_aligned_alloc(alignment, n);
    if (in_run)
        keep(blocks, block_count, most_blocks, p);
    return p;
}

void *__wrap_realloc(void *old, std::size_t n) {
    void *p = __real_realloc(old, n);
    if (in_run && p != nullptr) {
        forget(blocks, block_count, old);
        keep(blocks, block_count, most_blocks, p);
    }
    return p;
}

void __wrap_free(void *p) {
    if (in_run)
        forget(blocks, block_count, p);
    __real_free(p);
}

std::FILE *__wrap_fopen(const char *path, const char *mode) {
    std::FILE *fp = __real_fopen(path, mode);
    if (in_run)
        keep(files, file_count, most_files, fp);
    return fp;
}

std::FILE *__wrap_fopen64(const char *path, const char *mode) {
    std::FILE *fp = __real_fopen64(path, mode);
    if (in_run)
        keep(files, file_count, most_files, fp);
    return fp;
}

std::FILE *__wrap_fdopen(int fd, const char *mode) {
    std::FILE *fp = __real_fdopen(fd, mode);
    if (in_run)
        keep(files, file_count, most_files, fp);
    return fp;
}

int __wrap_fclose(std::FILE *fp) {
    if (in_run)
        forget(files, file_count, fp);
    return __real_fclose(fp);
}

std::size_t __wrap_fread(void *buf, std::size_t size, std::size_t count, std::FILE *fp) {
    long at = noting_reads ? ftell(fp) : -1;
    std::size_t got = __real_fread(buf, size, count, fp);
    if (noting_reads && at >= 0 && size * count < read_ahead && got > 0)
        reads->push_back({at, static_cast<long>(got * size)});
    return got;
}

}  // extern "C"

// ---- operator new ----------------------------------------------------------

// Every block of operator new carries a header in front of it; those made
// during a run are linked in a list, so that a run that a fatal error ends
// frees what its vectors and strings held. A run that returns frees
// nothing of it: what is left then is a leak of the program's own.
namespace {

struct new_header {
    new_header *prev;
    new_header *next;
    void *base;  // what malloc or aligned_alloc gave
    bool linked;
};
constexpr std::size_t header_room = 32;
static_assert(sizeof(new_header) <= header_room);
new_header run_news{&run_news, &run_news, nullptr, false};

void *new_block(std::size_t n, std::size_t align) {
    std::size_t room = align > header_room ? align : header_room;
    void *base = nullptr;
    if (n <= SIZE_MAX - 2 * room) {
        if (align > header_room)
            base = __real_aligned_alloc(room, (n + room + room - 1) / room * room);
        else
            base = __real_malloc(n + room);
    }
    if (base == nullptr)
        return nullptr;
    auto *user = static_cast<unsigned char *>(base) + room;
    auto *h = reinterpret_cast<new_header *>(user - header_room);
    h->base = base;
    h->linked = in_run;
    if (in_run) {
        h->prev = run_news.prev;
        h->next = &run_news;
        run_news.prev->next = h;
        run_news.prev = h;
    }
    return user;
}

void delete_block(void *p) {
    if (p == nullptr)
        return;
    auto *h = reinterpret_cast<new_header *>(static_cast<unsigned char *>(p) - header_room);
    if (h->linked) {
        h->prev->next = h->next;
        h->next->prev = h->prev;
    }
    __real_free(h->base);
}

void *new_or_throw(std::size_t n, std::size_t align) {
    void *p = new_block(n, align);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// Frees the blocks of the run that are left.
void free_run_news() {
    while (run_news.next != &run_news)
        delete_block(reinterpret_cast<unsigned char *>(run_news.next) + header_room);
}

// Forgets them: they stay the program's to free.
void keep_run_news() {
    for (new_header *h = run_news.next; h != &run_news; h = h->next)
        h->linked = false;
    run_news.prev = run_news.next = &run_news;
}

constexpr std::size_t plain = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

}  // namespace

void *operator new(std::size_t n) { return new_or_throw(n, plain); }
void *operator new[](std::size_t n) { return new_or_throw(n, plain); }
void *operator new(std::size_t n, const std::nothrow_t &) noexcept { return new_block(n, plain); }
void *operator new[](std::size_t n, const std::nothrow_t &) noexcept { return new_block(n, plain); }
void *operator new(std::size_t n, std::align_val_t a) { return new_or_throw(n, static_cast<std::size_t>(a)); }
void *operator new[](std::size_t n, std::align_val_t a) { return new_or_throw(n, static_cast<std::size_t>(a)); }
void *operator new(std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return new_block(n, static_cast<std::size_t>(a));
}
void *operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t &) noexcept {
    return new_block(n, static_cast<std::size_t>(a));
}
void operator delete(void *p) noexcept { delete_block(p); }
void operator delete[](void *p) noexcept { delete_block(p); }
void operator delete(void *p, std::size_t) noexcept { delete_block(p); }
void operator delete[](void *p, std::size_t) noexcept { delete_block(p); }
void operator delete(void *p, std::align_val_t) noexcept { delete_block(p); }
void operator delete[](void *p, std::align_val_t) noexcept { delete_block(p); }
void operator delete(void *p, std::size_t, std::align_val_t) noexcept { delete_block(p); }
void operator delete[](void *p, std::size_t, std::align_val_t) noexcept { delete_block(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { delete_block(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { delete_block(p); }
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept { delete_block(p); }
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept { delete_block(p); }

namespace {

// ---- Running the program -----------------------------------------------------

std::string work_dir;
std::FILE *nowhere = nullptr;
// The directory the target was started in, to which a command line's run
// returns: the corpus, the seeds and the findings are named from it.
int start_dir = -1;

// Runs the program's main on the arguments; its exit status.
int run_program(const std::vector<std::string> &args) {
    std::vector<std::string> copies = args;
    std::vector<char *> argv;
    for (std::string &a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::FILE *out = stdout;
    std::FILE *err = stderr;
    stdout = nowhere;
    stderr = nowhere;
    block_count = 0;
    file_count = 0;
    int status = 0;
    // A command line runs in the work directory, which its arguments name
    // files of.
    if (VL_FUZZ_COMMAND_LINE && chdir(work_dir.c_str()) != 0)
        __real_exit(2);
    in_run = true;
    bool ended_fatally = false;
    if (setjmp(fatal) == 0) {
        status = vl_program_main(static_cast<int>(copies.size()), argv.data());
    } else {
        status = fatal_status;
        ended_fatally = true;
    }
    if (VL_FUZZ_COMMAND_LINE && fchdir(start_dir) != 0)
        __real_exit(2);
    // What a fatal error left open: the image, the report being written,
    // the tables and names of the run.
    framework::rom_close();
    in_run = false;
    if (ended_fatally)
        free_run_news();
    else
        keep_run_news();
    for (int i = 0; i < file_count; ++i)
        __real_fclose(static_cast<std::FILE *>(files[i]));
    for (int i = 0; i < block_count; ++i)
        __real_free(blocks[i]);
    block_count = 0;
    file_count = 0;
    std::fflush(nowhere);
    stdout = out;
    stderr = err;
    return status;
}

void write_whole(const std::string &path, const void *data, std::size_t n) {
    std::FILE *fp = __real_fopen(path.c_str(), "wb");
    if (fp == nullptr || (n > 0 && std::fwrite(data, 1, n, fp) != n) || __real_fclose(fp) != 0) {
        std::fprintf(stderr, "vlfuzz: cannot write %s\n", path.c_str());
        __real_exit(2);
    }
}

void write_seed(const char *name, const std::string &bytes) {
    const char *dir = std::getenv("VL_FUZZ_SEED_DIR");
    if (dir != nullptr && dir[0] != '\0')
        write_whole(std::string(dir) + "/" + name, bytes.data(), bytes.size());
}

// Removes everything in a directory, and with `itself` the directory too.
void clear_dir(const std::string &dir, bool itself) {
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string path = dir + "/" + name;
            struct stat st;
            if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                clear_dir(path, true);
            else
                unlink(path.c_str());
        }
        closedir(d);
    }
    if (itself)
        rmdir(dir.c_str());
}

void remove_work_dir() { clear_dir(work_dir, true); }

// ---- Images --------------------------------------------------------------------

// A demo image as a file, and the ranges of it that the program reads.
struct image_case {
    std::string path;
    std::string base_path;  // the demo image itself, a file of its own
    std::vector<unsigned char> base;
    std::vector<std::pair<long, long>> ranges;
    std::size_t range_bytes = 0;
};

std::vector<image_case> images;

// Where the image lies in its file and how long the file is: the first
// bytes of an image's input. Two bytes (little-endian) give the length of
// a copier header in front of it (zero bytes), three the length at which
// the file is cut, counted with the header (none, as 0xFFFFFF is, where
// it is not shorter than the whole).
constexpr std::size_t shape_bytes = 5;
const char whole_shape[shape_bytes] = {0, 0, '\xFF', '\xFF', '\xFF'};

struct file_shape {
    std::size_t header;
    std::size_t length;
    bool operator==(const file_shape &) const = default;
};

// The shape the input asks for; the whole image without a header when the
// input is too short to say.
file_shape shape_of(const image_case &c, const std::uint8_t *&data, std::size_t &size) {
    file_shape f{0, c.base.size()};
    if (size < shape_bytes)
        return f;
    f.header = data[0] | static_cast<std::size_t>(data[1]) << 8;
    std::size_t cut = data[2] | static_cast<std::size_t>(data[3]) << 8 | static_cast<std::size_t>(data[4]) << 16;
    f.length = cut < f.header + c.base.size() ? cut : f.header + c.base.size();
    data += shape_bytes;
    size -= shape_bytes;
    return f;
}

// The shape each image's file has now.
std::vector<file_shape> written_shapes;

std::string program_name;
const char *option = nullptr;  // vlexport's -j, a decoder's mode

std::vector<std::string> image_args(const image_case &c) {
    std::vector<std::string> args{program_name};
    if (option != nullptr)
        args.push_back(option);
    if (VL_FUZZ_AGAINST)
        args.push_back(c.base_path);
    args.push_back(c.path);
    args.push_back(work_dir + "/out");
    return args;
}

// Sorted, joined ranges of the reads.
std::vector<std::pair<long, long>> joined(std::vector<std::pair<long, long>> r) {
    std::sort(r.begin(), r.end());
    std::vector<std::pair<long, long>> out;
    for (const auto &[at, n] : r) {
        if (!out.empty() && at <= out.back().first + out.back().second) {
            long end = std::max(out.back().first + out.back().second, at + n);
            out.back().second = end - out.back().first;
        } else {
            out.push_back({at, n});
        }
    }
    return out;
}

void add_image(const romgen::demo &d, int index) {
    image_case c;
    c.path = work_dir + "/rom" + std::to_string(index) + ".smc";
    c.base = d.image(romgen::header_at::ffc0);
    write_whole(c.path, c.base.data(), c.base.size());
    c.base_path = work_dir + "/base" + std::to_string(index) + ".smc";
    if (VL_FUZZ_AGAINST)
        write_whole(c.base_path, c.base.data(), c.base.size());
    std::vector<std::pair<long, long>> noted;
    reads = &noted;
    noting_reads = true;
    int status = run_program(image_args(c));
    noting_reads = false;
    reads = nullptr;
    if (status != 0) {
        std::fprintf(stderr, "vlfuzz: %s fails on the demo image of game %s\n", program_name.c_str(), d.game);
        __real_exit(2);
    }
    c.ranges = joined(noted);
    for (const auto &r : c.ranges)
        c.range_bytes += static_cast<std::size_t>(r.second);
    std::string seed;
    if (VL_FUZZ_ANY_GAME)
        seed.push_back(static_cast<char>(index));
    seed.append(whole_shape, shape_bytes);
    for (const auto &[at, n] : c.ranges)
        seed.append(reinterpret_cast<const char *>(c.base.data()) + at, static_cast<std::size_t>(n));
    write_seed(("demo" + std::to_string(index)).c_str(), seed);
    std::fprintf(stderr, "vlfuzz: %s, game %s: %zu ranges, %zu bytes\n", program_name.c_str(), d.game,
                 c.ranges.size(), c.range_bytes);
    images.push_back(std::move(c));
    written_shapes.push_back({0, images.back().base.size()});
}

// Lays the input over the image's ranges (the demo's bytes where it ends)
// and writes them into its file, the whole file anew when its shape
// changes.
void overlay(std::size_t index, const std::uint8_t *data, std::size_t size) {
    const image_case &c = images[index];
    file_shape f = shape_of(c, data, size);
    int fd = open(c.path.c_str(), O_WRONLY);
    if (fd < 0)
        __real_exit(2);
    if (!(written_shapes[index] == f)) {
        std::vector<unsigned char> file(f.header, 0);
        file.insert(file.end(), c.base.begin(), c.base.end());
        file.resize(f.length);
        if (ftruncate(fd, 0) != 0 || pwrite(fd, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
            __real_exit(2);
        written_shapes[index] = f;
    }
    std::size_t used = 0;
    std::vector<unsigned char> piece;
    for (const auto &[at, n] : c.ranges) {
        piece.assign(c.base.begin() + at, c.base.begin() + at + n);
        std::size_t take = std::min(static_cast<std::size_t>(n), size - used);
        std::memcpy(piece.data(), data + used, take);
        used += take;
        std::size_t from = f.header + static_cast<std::size_t>(at);
        if (from >= f.length)
            continue;
        std::size_t length = std::min(piece.size(), f.length - from);
        if (pwrite(fd, piece.data(), length, static_cast<off_t>(from)) != static_cast<ssize_t>(length))
            __real_exit(2);
    }
    close(fd);
}

// ---- Command lines -------------------------------------------------------------

const std::vector<unsigned char> short_image = [] {
    romgen::bytes rom = romgen::find_demo("6")->image(romgen::header_at::ffc0);
    rom.resize(0x20000);
    return rom;
}();
const std::string dump_bytes("\x8C\x8D\x00\x10\x11\x12\x00\xFF\xD0\x01", 10);

void reset_command_line_dir() {
    clear_dir(work_dir, false);
    write_whole(work_dir + "/rom.smc", short_image.data(), short_image.size());
    write_whole(work_dir + "/dump.bin", dump_bytes.data(), dump_bytes.size());
}

// Arguments that name nothing outside the directory.
bool safe_argument(const std::string &a) {
    return !(a.find("..") != std::string::npos || (!a.empty() && (a[0] == '/' || a[0] == '\\')));
}

// The file that VL_FUZZ_INPUT_FILE names: the program's input of this run.
void keep_input(const std::string &from_file, const std::uint8_t *data, std::size_t size) {
    const char *path = std::getenv("VL_FUZZ_INPUT_FILE");
    if (path == nullptr || path[0] == '\0')
        return;
    if (from_file.empty()) {
        write_whole(path, data, size);
        return;
    }
    std::FILE *fp = __real_fopen(from_file.c_str(), "rb");
    std::vector<unsigned char> bytes;
    for (int c = fp != nullptr ? std::fgetc(fp) : EOF; c != EOF; c = std::fgetc(fp))
        bytes.push_back(static_cast<unsigned char>(c));
    if (fp != nullptr)
        __real_fclose(fp);
    write_whole(path, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    char dir[] = "/tmp/vlfuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        __real_exit(2);
    work_dir = dir;
    std::atexit(remove_work_dir);
    start_dir = open(".", O_RDONLY | O_DIRECTORY);
    if (start_dir < 0)
        __real_exit(2);
    // A finding made while a command line runs in the work directory is
    // written where the target was started, like any other.
    if (VL_FUZZ_COMMAND_LINE && argc != nullptr && argv != nullptr) {
        bool prefix = false;
        for (int i = 1; i < *argc; ++i)
            prefix = prefix || std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0;
        char here[4096];
        if (!prefix && getcwd(here, sizeof here) != nullptr) {
            static std::vector<char *> args;
            static std::string flag = std::string("-artifact_prefix=") + here + "/";
            args.assign(*argv, *argv + *argc);
            args.insert(args.begin() + 1, flag.data());
            args.push_back(nullptr);
            *argv = args.data();
            ++*argc;
        }
    }
    nowhere = __real_fopen("/dev/null", "w");
    program_name = VL_FUZZ_PROGRAM;
#ifdef VL_FUZZ_OPTION
    option = VL_FUZZ_OPTION;
#endif
    if (VL_FUZZ_COMMAND_LINE) {
        for (const char *seed : {"-h", "rom.smc", "rom.smc\nout", "-x\nrom.smc", "-s\ndump.bin\nout.txt",
                                 "-m\ndump.bin\nout.txt", "-sm\ndump.bin", "-H\n-\nrom.smc\nrom.smc"})
            write_seed((std::string("line") + std::to_string(std::strlen(seed)) + seed[1]).c_str(), seed);
    } else if (VL_FUZZ_DECODER) {
        std::string every_byte;
        for (int b = 0; b < 256; ++b)
            every_byte.push_back(static_cast<char>(b));
        write_seed("every-byte", every_byte + every_byte);
    } else {
        mkdir((work_dir + "/out").c_str(), 0700);
        int index = 0;
        for (const romgen::demo &d : romgen::demos) {
            if (VL_FUZZ_ANY_GAME || std::strcmp(d.game, VL_FUZZ_GAME) == 0)
                add_image(d, index);
            ++index;
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (VL_FUZZ_COMMAND_LINE) {
        std::vector<std::string> args{program_name};
        std::string arg;
        for (std::size_t i = 0; i <= size; ++i) {
            if (i == size || data[i] == '\n') {
                if (!safe_argument(arg))
                    return -1;
                args.push_back(arg);
                arg.clear();
            } else {
                arg.push_back(static_cast<char>(data[i]));
            }
        }
        if (args.size() > 9)
            return -1;
        reset_command_line_dir();
        keep_input("", data, size);
        run_program(args);
        return 0;
    }
    if (VL_FUZZ_DECODER) {
        std::string in = work_dir + "/in.bin";
        write_whole(in, data, size);
        keep_input("", data, size);
        run_program({program_name, option, in, work_dir + "/out.txt"});
        return 0;
    }
    std::size_t index = 0;
    if (VL_FUZZ_ANY_GAME) {
        if (size == 0)
            return 0;
        index = data[0] % images.size();
        ++data;
        --size;
    }
    overlay(index, data, size);
    keep_input(images[index].path, data, size);
    run_program(image_args(images[index]));
    return 0;
}
