// The decoder run: command line, the two files, and the three ways of
// turning the source's bytes into text.
#include "decoder.h"

#include "framework/cli.h"
#include "framework/paths.h"
#include "framework/report.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace decoders {

namespace {

using framework::report;

// The source is read in blocks and each block byte by byte; only the
// block and the report's buffer are held, whatever the size of the source.
constexpr std::size_t block_size = 64 * 1024;

struct source {
    std::FILE *fp;
    std::size_t count;  // bytes in block
    bool primed;        // block holds the first read, not yet handed out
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
    return s.count;
}

// A text ready to be copied into the report: its bytes with every line
// end already CR LF, padded so that it is always copied in one move of the
// full width, after which the output advances by its length. A text that
// does not fit is written from `whole` instead.
template <std::size_t W>
struct piece {
    char bytes[W];
    std::uint32_t length;
    const char *whole;
};

// Returns 1 when the text fitted.
template <std::size_t W>
int make_piece(piece<W> &p, const char *text) {
    std::memset(p.bytes, 0, sizeof p.bytes);
    p.length = 0;
    p.whole = nullptr;
    std::size_t n = 0;
    for (const char *c = text == nullptr ? "" : text; *c != '\0'; ++c) {
        std::size_t need = *c == '\n' ? 2 : 1;
        if (n + need > W) {
            std::memset(p.bytes, 0, sizeof p.bytes);
            p.whole = text;
            return 0;
        }
        if (*c == '\n')
            p.bytes[n++] = '\r';
        p.bytes[n++] = *c;
    }
    p.length = static_cast<std::uint32_t>(n);
    return 1;
}

// The length is read before the store, so that the next code's loads do
// not wait on where this one's text goes.
template <std::size_t W>
inline char *put(char *out, const piece<W> &p) {
    std::size_t length = p.length;
    char bytes[W];
    std::memcpy(bytes, p.bytes, W);
    std::memcpy(out, bytes, W);
    return out + length;
}

// A text that did not fit a piece: through the report itself.
template <std::size_t W>
inline char *put_whole(report *r, char *out, const piece<W> &p, std::size_t room) {
    r->used = static_cast<std::size_t>(out - r->data);
    framework::report_text(r, p.whole);
    return framework::report_room(r, room);
}

template <std::size_t W>
inline char *put_any(report *r, char *out, const piece<W> &p, std::size_t room) {
    return p.whole != nullptr ? put_whole(r, out, p, room) : put(out, p);
}

// The source bytes are handled in runs of at most `run_length`, each with
// room for the longest text of every byte reserved before it starts.
constexpr std::size_t run_length = 512;

using byte_piece = piece<16>;

// Most tables hold only texts of a few bytes: each is then packed in one
// 64-bit word, its bytes in memory order and its length in the last byte,
// and written by one store of the whole word, the output advancing by the
// length. Tables with a longer text take the pieces above.
constexpr std::size_t packed_size = 7;

inline std::size_t packed_length(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(word >> 56);
    else
        return static_cast<std::size_t>(word & 0xFF);
}

// Returns 1 when the text fitted.
int pack_text(std::uint64_t &word, const char *text) {
    char bytes[8] = {};
    std::size_t n = 0;
    for (const char *c = text == nullptr ? "" : text; *c != '\0'; ++c) {
        if (n + (*c == '\n' ? 2 : 1) > packed_size)
            return 0;
        if (*c == '\n')
            bytes[n++] = '\r';
        bytes[n++] = *c;
    }
    bytes[7] = static_cast<char>(n);
    std::memcpy(&word, bytes, sizeof word);
    return 1;
}

inline char *put_packed(char *out, std::uint64_t word) {
    std::memcpy(out, &word, sizeof word);
    return out + packed_length(word);
}

byte_piece system_pieces[256];
byte_piece char_pieces[256];
byte_piece two_byte_pieces[768];
std::uint64_t system_words[256];

// System-string (single-byte) mode: a zero byte ends a line, every other
// byte is its own entry of the character table.
void decode_system(source &s, const char *const *charset, report *r) {
    int packed = pack_text(system_words[0], "\n");
    make_piece(system_pieces[0], "\n");
    for (int c = 1; c < 256; ++c) {
        packed &= pack_text(system_words[c], charset[c]);
        make_piece(system_pieces[c], charset[c]);
    }
    constexpr std::size_t room = run_length * sizeof system_pieces[0].bytes;
    static_assert(room <= framework::report_buffer_size);
    for (std::size_t n; (n = next_block(s)) > 0;) {
        for (std::size_t i = 0; i < n; i += run_length) {
            std::size_t end = n - i < run_length ? n : i + run_length;
            char *out = framework::report_room(r, room);
            if (packed) {
                for (std::size_t k = i; k < end; ++k)
                    out = put_packed(out, system_words[s.block[k]]);
            } else {
                for (std::size_t k = i; k < end; ++k)
                    out = put_any(r, out, system_pieces[s.block[k]], room);
            }
            r->used = static_cast<std::size_t>(out - r->data);
        }
    }
}

// Multi-byte mode of games 1 and 2: the lead codes 208-210 take the next
// byte, whatever it is, as the second code of a two-byte entry; every other
// byte is an entry of the one-byte table. A lead code at the very end of
// the source has no second code and writes nothing.
//
// The packed words are laid out by the state the decoder is in before a
// byte: page 0 for a byte that is a code of its own (the one-byte table,
// with the empty text at the three lead codes), pages 1-3 for the byte
// after lead 208, 209 or 210 (the two-byte table). The byte picks the word
// in its page, and the next state is the lead it is, or 0.
std::uint64_t multibyte_words[4 * 256];
unsigned char lead_page[256];

void decode_multibyte(source &s, const decoder &d, report *r) {
    int packed = 1;
    for (int c = 0; c < 256; ++c) {
        bool lead = c >= 208 && c <= 210;
        lead_page[c] = static_cast<unsigned char>(lead ? c - 207 : 0);
        packed &= pack_text(multibyte_words[c], lead ? "" : d.message_chars[c]);
        make_piece(char_pieces[c], d.message_chars[c]);
    }
    for (int k = 0; k < 768; ++k) {
        packed &= pack_text(multibyte_words[256 + k], d.two_byte[k]);
        make_piece(two_byte_pieces[k], d.two_byte[k]);
    }
    constexpr std::size_t room = run_length * sizeof char_pieces[0].bytes;
    unsigned page = 0;
    for (std::size_t n; (n = next_block(s)) > 0;) {
        for (std::size_t i = 0; i < n; i += run_length) {
            std::size_t end = n - i < run_length ? n : i + run_length;
            char *out = framework::report_room(r, room);
            if (packed) {
                for (std::size_t k = i; k < end; ++k) {
                    unsigned c = s.block[k];
                    out = put_packed(out, multibyte_words[page * 256 + c]);
                    page = page == 0 ? lead_page[c] : 0;
                }
            } else {
                for (std::size_t k = i; k < end; ++k) {
                    unsigned c = s.block[k];
                    if (page != 0)
                        out = put_any(r, out, two_byte_pieces[(page - 1) * 256 + c], room);
                    else if (lead_page[c] == 0)
                        out = put_any(r, out, char_pieces[c], room);
                    page = page == 0 ? lead_page[c] : 0;
                }
            }
            r->used = static_cast<std::size_t>(out - r->data);
        }
    }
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
constexpr std::size_t max_text = 32;  // longer texts take the plain walk
constexpr std::size_t pool_size = 64 * 1024;

// A step: in the low 32 bits the next node, as the byte offset of its
// entry in either array (so that the walk adds it to the array's address
// as it is); in the high 32 the text's place in walk_pool and its length
// (place << 8 | length).
inline std::uint64_t make_step(std::int32_t next, std::size_t place, std::size_t length) {
    return static_cast<std::uint32_t>(next) * sizeof(std::uint64_t) | static_cast<std::uint64_t>(place << 8 | length) << 32;
}

std::uint64_t walk_steps[2][max_tree_nodes];
char walk_pool[pool_size + max_text];

// Turns the tree into walk_steps; 0 when a text does not fit.
int make_steps(const message_code &m) {
    const std::int32_t root = m.nodes - 1;
    std::size_t used = 0;
    for (int bit = 0; bit < 2; ++bit) {
        for (std::int32_t n = 0; n < m.nodes; ++n) {
            const branch &b = m.next[bit][n];
            std::uint64_t &st = walk_steps[bit][n];
            if (b.leaf == 0) {
                st = make_step(b.value, 0, 0);
                continue;
            }
            const char *text = symbol_text(m, b.value);
            std::size_t begin = used;
            for (const char *c = text == nullptr ? "" : text; *c != '\0'; ++c) {
                if (used + 2 > pool_size || used - begin + 2 > max_text)
                    return 0;
                if (*c == '\n')
                    walk_pool[used++] = '\r';
                walk_pool[used++] = *c;
            }
            st = make_step(root, begin, used - begin);
        }
    }
    return 1;
}

// Message-string mode: the source is one bit stream; each bit takes the
// current node's 1-branch or 0-branch, and a leaf writes its symbol and
// starts the next code at the root. A code may run on into the next byte;
// one left unfinished at the end of the source writes nothing.
void decode_messages(source &s, const message_code &m, report *r) {
    const std::int32_t root = m.nodes - 1;
    if (m.nodes <= 0 || static_cast<std::size_t>(m.nodes) > max_tree_nodes)
        return;
    if (!make_steps(m)) {
        std::int32_t node = root;
        for (std::size_t n; (n = next_block(s)) > 0;) {
            for (std::size_t k = 0; k < n; ++k) {
                unsigned bits = m.low_bit_first ? s.block[k] : reversed.of[s.block[k]];
                for (int j = 0; j < 8; ++j, bits >>= 1) {
                    const branch &b = m.next[bits & 1][node];
                    if (b.leaf == 0) {
                        node = b.value;
                    } else {
                        if (const char *text = symbol_text(m, b.value))
                            framework::report_text(r, text);
                        node = root;
                    }
                }
            }
        }
        return;
    }
    const char *const next[2] = {reinterpret_cast<const char *>(walk_steps[0]),
                                 reinterpret_cast<const char *>(walk_steps[1])};
    // Eight texts per byte: shorter runs.
    constexpr std::size_t bytes_per_run = run_length / 4;
    constexpr std::size_t room = 8 * bytes_per_run * max_text;
    static_assert(room <= framework::report_buffer_size);
    std::uint32_t node = static_cast<std::uint32_t>(root) * sizeof(std::uint64_t);
    for (std::size_t n; (n = next_block(s)) > 0;) {
        for (std::size_t i = 0; i < n; i += bytes_per_run) {
            std::size_t end = n - i < bytes_per_run ? n : i + bytes_per_run;
            char *out = framework::report_room(r, room);
            for (std::size_t k = i; k < end; ++k) {
                unsigned bits = m.low_bit_first ? s.block[k] : reversed.of[s.block[k]];
                for (int j = 0; j < 8; ++j, bits >>= 1) {
                    std::uint64_t st;
                    std::memcpy(&st, next[bits & 1] + node, sizeof st);
                    const char *text = walk_pool + (st >> 40);
                    std::size_t length = (st >> 32) & 0xFF;
                    std::memcpy(out, text, 16);
                    if (length > 16)
                        std::memcpy(out + 16, text + 16, max_text - 16);
                    out += length;
                    node = static_cast<std::uint32_t>(st);
                }
            }
            r->used = static_cast<std::size_t>(out - r->data);
        }
    }
}

}  // namespace

int decode_file(const decoder &d, const char *src, const char *dst, int mode) {
    if (src == nullptr || src[0] == '\0' || dst == nullptr || dst[0] == '\0')
        return 0;
    source &s = input;
    s.fp = framework::open_file(src, "rb");
    if (s.fp == nullptr)
        return 0;
    // A source that cannot be read (a directory, say) fails before the
    // destination is touched.
    s.count = std::fread(s.block, 1, block_size, s.fp);
    s.primed = true;
    if (std::ferror(s.fp)) {
        std::fclose(s.fp);
        return 0;
    }
    // Decoding a file onto itself would truncate the source before it is
    // read: refused, and the file is left as it was.
    std::error_code same_error;
    if (std::filesystem::equivalent(framework::file_path(src), framework::file_path(dst), same_error)) {
        std::fclose(s.fp);
        return 0;
    }
    report *r = framework::report_create(dst);
    if (r == nullptr) {
        std::fclose(s.fp);
        return 0;
    }
    if (mode == 0)
        decode_system(s, d.charset, r);
    else if (d.messages != nullptr)
        decode_messages(s, *d.messages, r);
    else
        decode_multibyte(s, d, r);
    bool read_all = !std::ferror(s.fp);
    std::fclose(s.fp);
    // A write or close that failed is a failure like a read that did.
    int written = framework::report_close(r);
    return read_all && written ? 1 : 0;
}

int run(const decoder &d, int argc, char **argv) {
    char src[framework::path_size];
    char dst[framework::path_size];
    framework::command_line cl = framework::scan_command_line(argc, argv, "ms", src, dst, false);
    int mode = cl.choice == 'm' ? 1 : 0;

    if (cl.help) {
        std::printf("%s\n", d.banner);
        framework::print_to(stdout, "%s: [option] src-filename dst-filename\n", framework::get_progname());
        std::printf("\t-s\tdecode in %s mode\n", d.system_mode);
        std::printf("\t-m\tdecode in %s mode\n", d.message_mode);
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
