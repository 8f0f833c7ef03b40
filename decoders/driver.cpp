// The decoder run: command line, the two files, and the three ways of
// turning the source's bytes into text.
#include "decoder.h"

#include "framework/cli.h"
#include "framework/file_identity.h"
#include "framework/files.h"
#include "framework/paths.h"
#include "framework/report.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

namespace decoders {

namespace {

// The decoded text goes to the destination through the framework's
// buffered file writer, the one the analysers' reports use too: collected
// in memory and written in large blocks.
using output = framework::report;

// The source is read in blocks and each block byte by byte; only the
// block and the output's buffer are held, whatever the size of the source.
constexpr std::size_t block_size = 64 * 1024;

struct source {
    std::FILE *fp;
    std::size_t count;  // bytes in block
    bool primed;        // block holds the first read, not yet handed out
    std::int64_t read;  // bytes read so far
    unsigned char block[block_size];
};

source input;

// The next block of the source: 0 at its end, or when a read failed
// (ferror then tells).
std::size_t next_block(source &s) {
    if (s.primed) {
        s.primed = false;
        return s.count;
    }
    s.count = std::fread(s.block, 1, block_size, s.fp);
    s.read += static_cast<std::int64_t>(s.count);
    return s.count;
}

// Every mode decodes the source run by run: at most `run` bytes,
// with `room` bytes reserved in the output before the run starts, enough
// for the longest text that each byte can write in the fast stores below,
// so that the loop stores its texts without checking for space.
// decode_run(begin, end, out) writes the text of the bytes from begin to
// end at out and returns where it ends.
template <typename Run>
void decode_runs(source &s, output *o, std::size_t run, std::size_t room, Run decode_run) {
    for (std::size_t n; (n = next_block(s)) > 0;) {
        for (std::size_t i = 0; i < n; i += run) {
            std::size_t end = n - i < run ? n : i + run;
            char *out = decode_run(s.block + i, s.block + end, framework::report_room(o, room));
            o->used = static_cast<std::size_t>(out - o->data);
        }
    }
}

// A text too long for the fast stores (no table of the games holds one):
// written whole through the output, after which the run has its full room
// again.
char *put_long(output *o, char *out, const char *text, std::size_t room) {
    o->used = static_cast<std::size_t>(out - o->data);
    framework::report_text(o, text);
    return framework::report_room(o, room);
}

constexpr std::size_t run_length = 512;

// The length that marks a text as long, in both kinds of table below.
constexpr std::size_t long_text = 0xFF;

// Copies a text with every line end as CR LF into at most `room` bytes at
// `to`; returns its length there, or long_text when it does not fit (`to`
// then holds a part of it).
std::size_t copy_text(char *to, const char *text, std::size_t room) {
    std::size_t n = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        if (n + (*c == '\n' ? 2 : 1) > room)
            return long_text;
        if (*c == '\n')
            to[n++] = '\r';
        to[n++] = *c;
    }
    return n;
}

// The texts of system-string and multi-byte mode are a few bytes each:
// each is packed in one 64-bit word, its bytes in memory order (line ends
// already CR LF) and its length in the last byte, and written by one store
// of the whole word, the output advancing by the length. A text of more
// than seven bytes has the length long_text and is written from `text`.
constexpr std::size_t packed_size = 7;

template <std::size_t N>
struct packed_table {
    std::uint64_t word[N];
    const char *text[N];
};

inline std::size_t packed_length(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(word >> 56);
    else
        return static_cast<std::size_t>(word & 0xFF);
}

template <std::size_t N>
void set_text(packed_table<N> &t, std::size_t k, const char *text) {
    t.text[k] = text == nullptr ? "" : text;
    char bytes[8] = {};
    bytes[7] = static_cast<char>(copy_text(bytes, t.text[k], packed_size));
    std::memcpy(&t.word[k], bytes, sizeof t.word[k]);
}

template <std::size_t N>
inline char *put_text(output *o, char *out, const packed_table<N> &t, std::size_t k, std::size_t room) {
    std::uint64_t word = t.word[k];
    std::size_t length = packed_length(word);
    if (length == long_text) [[unlikely]]
        return put_long(o, out, t.text[k], room);
    std::memcpy(out, &word, sizeof word);
    return out + length;
}

// A run of packed texts stores one whole word a byte. The loops over them
// take four bytes a turn (the unroll pragmas), so that the loop's own count
// and test are a small part of each byte's work.
constexpr std::size_t packed_room = run_length * sizeof(std::uint64_t);
static_assert(packed_room <= framework::report_buffer_size);

packed_table<256> system_texts;

// System-string (single-byte) mode: a zero byte ends a line, every other
// byte is its own entry of the character table.
void decode_system(source &s, const char *const *charset, output *o) {
    set_text(system_texts, 0, "\n");
    for (std::size_t c = 1; c < 256; ++c)
        set_text(system_texts, c, charset[c]);
    decode_runs(s, o, run_length, packed_room, [o](const unsigned char *b, const unsigned char *end, char *out) {
#pragma GCC unroll 4
        for (; b != end; ++b)
            out = put_text(o, out, system_texts, *b, packed_room);
        return out;
    });
}

// Multi-byte mode of games 1 and 2: the lead codes 208-210 take the next
// byte, whatever it is, as the second code of a two-byte entry; every other
// byte is an entry of the one-byte table. A lead code at the very end of
// the source has no second code and writes nothing.
//
// The texts are laid out by the state the decoder is in before a byte:
// page 0 for a byte that is a code of its own (the one-byte table, with the
// empty text at the three lead codes), pages 1-3 for the byte after lead
// 208, 209 or 210 (the two-byte table). The byte picks the text in its
// page, and the next state is the lead it is, or 0.
packed_table<4 * 256> multibyte_texts;
unsigned char lead_page[256];

void decode_multibyte(source &s, const decoder &d, output *o) {
    for (std::size_t c = 0; c < 256; ++c) {
        bool lead = c >= 208 && c <= 210;
        lead_page[c] = static_cast<unsigned char>(lead ? c - 207 : 0);
        set_text(multibyte_texts, c, lead ? "" : d.message_chars[c]);
    }
    for (std::size_t k = 0; k < 768; ++k)
        set_text(multibyte_texts, 256 + k, d.two_byte[k]);
    unsigned page = 0;
    decode_runs(s, o, run_length, packed_room, [o, &page](const unsigned char *b, const unsigned char *end, char *out) {
        unsigned state = page;
#pragma GCC unroll 4
        for (; b != end; ++b) {
            unsigned c = *b;
            out = put_text(o, out, multibyte_texts, state * 256 + c, packed_room);
            state = state == 0 ? lead_page[c] : 0;
        }
        page = state;
        return out;
    });
}

// The text that a symbol value writes, or null for nothing.
const char *symbol_text(const message_code &m, std::int32_t v) {
    if (m.rule == symbol_rule::offset_512) {
        if (v >= 512)
            return v - 512 < m.symbol_count ? m.symbols[v - 512] : nullptr;
        if (m.party != nullptr && v >= 201 && v <= 208)
            return m.party[v - 201];
        return v >= 0 && v < m.control_count ? m.controls[v] : nullptr;
    }
    if ((v & 0x1000) != 0) {
        std::int32_t code = v & ~0x1000;
        return code >= 0 && code < m.control_count ? m.controls[code] : nullptr;
    }
    if (v == 0)
        return " ";
    return m.symbols[v & 0x3FF];
}

// Each byte with its bits in reverse order, so that both bit orders are
// read from bit 0 up.
constexpr struct reversed_bytes {
    unsigned char of[256];
    constexpr reversed_bytes() : of() {
        for (int b = 0; b < 256; ++b) {
            int x = 0;
            for (int k = 0; k < 8; ++k)
                x |= ((b >> k) & 1) << (7 - k);
            of[b] = static_cast<unsigned char>(x);
        }
    }
} reversed;

// The walk, with each branch entry of the tree turned into the step it
// makes: the next node (the root after a leaf) and the text it writes
// (the empty text for a branch to a node). The texts lie one after another
// in one pool, small enough to stay in the processor's nearest cache with
// the steps; a step holds its text's place in the pool and its length.
// One lookup per bit, and the text is copied whether or not there is one,
// so that the walk does not wait on which it is.
constexpr std::size_t max_tree_nodes = 4096;
constexpr std::size_t max_text = 32;  // longer texts are written whole
constexpr std::size_t pool_size = 64 * 1024;

// A step: in the low 32 bits the next node, as the byte offset of its
// entry in either array (so that the walk adds it to the array's address
// as it is); in the high 32 the text's place and its length (place << 8 |
// length). The place is in walk_pool, or, for a text of the length
// long_text (longer than max_text, or past the end of the pool), in
// walk_long.
inline std::uint64_t make_step(std::int32_t next, std::size_t place, std::size_t length) {
    return static_cast<std::uint32_t>(next) * sizeof(std::uint64_t) | static_cast<std::uint64_t>(place << 8 | length) << 32;
}

std::uint64_t walk_steps[2][max_tree_nodes];
char walk_pool[pool_size + max_text];
const char *walk_long[2 * max_tree_nodes];

void make_steps(const message_code &m) {
    const std::int32_t root = m.nodes - 1;
    std::size_t used = 0;
    std::size_t longs = 0;
    for (int bit = 0; bit < 2; ++bit) {
        for (std::int32_t n = 0; n < m.nodes; ++n) {
            const branch &b = m.next[bit][n];
            std::uint64_t &st = walk_steps[bit][n];
            if (b.leaf == 0) {
                st = make_step(b.value, 0, 0);
                continue;
            }
            const char *text = symbol_text(m, b.value);
            if (text == nullptr)
                text = "";
            std::size_t length = copy_text(walk_pool + used, text, std::min(max_text, pool_size - used));
            if (length == long_text) {
                walk_long[longs] = text;
                st = make_step(root, longs++, long_text);
            } else {
                st = make_step(root, used, length);
                used += length;
            }
        }
    }
}

// The text of a step: always 16 bytes copied, 32 for a longer text, so
// that the store does not wait on the length.
inline char *put_step(output *o, char *out, std::uint64_t st, std::size_t room) {
    std::size_t place = static_cast<std::size_t>(st >> 40);
    std::size_t length = static_cast<std::size_t>(st >> 32) & 0xFF;
    const char *text = walk_pool + place;
    std::memcpy(out, text, 16);
    if (length > 16) {
        if (length == long_text) [[unlikely]]
            return put_long(o, out, walk_long[place], room);
        std::memcpy(out + 16, text + 16, max_text - 16);
    }
    return out + length;
}

// Message-string mode: the source is one bit stream; each bit takes the
// current node's 1-branch or 0-branch, and a leaf writes its symbol and
// starts the next code at the root. A code may run on into the next byte;
// one left unfinished at the end of the source writes nothing.
void decode_messages(source &s, const message_code &m, output *o) {
    if (m.nodes <= 0 || static_cast<std::size_t>(m.nodes) > max_tree_nodes)
        return;
    make_steps(m);
    // Eight texts per byte: shorter runs.
    constexpr std::size_t bytes_per_run = run_length / 4;
    constexpr std::size_t room = 8 * bytes_per_run * max_text;
    static_assert(room <= framework::report_buffer_size);
    const bool low_bit_first = m.low_bit_first;
    std::uint32_t node = static_cast<std::uint32_t>(m.nodes - 1) * sizeof(std::uint64_t);
    decode_runs(s, o, bytes_per_run, room, [&](const unsigned char *b, const unsigned char *end, char *out) {
        const char *const next[2] = {reinterpret_cast<const char *>(walk_steps[0]),
                                     reinterpret_cast<const char *>(walk_steps[1])};
        std::uint32_t at = node;
        for (; b != end; ++b) {
            unsigned bits = low_bit_first ? *b : reversed.of[*b];
            for (int j = 0; j < 8; ++j, bits >>= 1) {
                std::uint64_t st;
                std::memcpy(&st, next[bits & 1] + at, sizeof st);
                out = put_step(o, out, st, room);
                at = static_cast<std::uint32_t>(st);
            }
        }
        node = at;
        return out;
    });
}

}  // namespace

bool decode_file(const decoder &d, const char *src, const char *dst, text_mode mode) {
    if (src == nullptr || src[0] == '\0' || dst == nullptr || dst[0] == '\0')
        return false;
    if (mode != text_mode::system_strings && mode != d.message_mode)
        return false;
    source &s = input;
    s.fp = framework::open_input(src);
    if (s.fp == nullptr)
        return false;
    // The source is read to the size it has now; one that ends before
    // (it shrank while it was read) is a failed read.
    std::int64_t size = framework::file_size(s.fp);
    s.read = 0;
    // Blocks go straight from the file into the block.
    std::setvbuf(s.fp, nullptr, _IONBF, 0);
    // A source that cannot be read (a directory, say) fails before the
    // destination is touched.
    s.count = std::fread(s.block, 1, block_size, s.fp);
    s.read = static_cast<std::int64_t>(s.count);
    s.primed = true;
    if (std::ferror(s.fp)) {
        std::fclose(s.fp);
        return false;
    }
    // Decoding a file onto itself would truncate the source before it is
    // read: refused, and the file is left as it was.
    if (framework::same_file(s.fp, dst)) {
        std::fclose(s.fp);
        return false;
    }
    output *o = framework::report_create(dst);
    if (o == nullptr) {
        std::fclose(s.fp);
        return false;
    }
    switch (mode) {
    case text_mode::system_strings:
        decode_system(s, d.charset, o);
        break;
    case text_mode::message_strings:
        if (d.messages != nullptr)
            decode_messages(s, *d.messages, o);
        break;
    case text_mode::multi_byte:
        decode_multibyte(s, d, o);
        break;
    }
    bool read_all = !std::ferror(s.fp) && s.read >= size;
    std::fclose(s.fp);
    // A source that could not be read whole gives no text; a write or close
    // that failed is a failure like a read that did.
    if (!read_all) {
        framework::report_discard(o);
        return false;
    }
    return framework::report_close(o);
}

int run(const decoder &d, int argc, char **argv) {
    char src[framework::path_size];
    char dst[framework::path_size];
    framework::command_line cl = framework::scan_command_line(argc, argv, "ms", "", src, dst, false);
    text_mode mode = cl.choice == 'm' ? d.message_mode : text_mode::system_strings;

    if (cl.help) {
        std::printf("%s\n", d.banner);
        framework::print_to(stdout, "%s: [option] src-filename dst-filename\n", framework::get_progname());
        std::printf("\t-s\tdecode in %s mode\n", d.system_mode_name);
        std::printf("\t-m\tdecode in %s mode\n", d.message_mode_name);
        std::printf("\t-h\tdisplay this help and exit\n");
        std::printf("\n");
        return framework::help_status();
    }
    if (cl.invalid)
        framework::error_exit("Invalid option");
    if (src[0] == '\0' || dst[0] == '\0')
        framework::error_exit("Too few arguments");
    if (!decode_file(d, src, dst, mode))
        framework::error_exit("Cannot decode");
    return 0;
}

}  // namespace decoders
