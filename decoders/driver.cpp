// The decoder run: command line, the two files, and the three ways of
// turning the source's bytes into text.
#include "decoder.h"

#include "framework/cli.h"
#include "framework/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// A table entry ready to be copied into the report: its bytes with every
// line end already CR LF, copied in one fixed-size move. An entry that
// does not fit is written from `whole` instead.
struct piece {
    char bytes[16];
    std::size_t length;
    const char *whole;
};

void make_piece(piece &p, const char *text) {
    std::memset(p.bytes, 0, sizeof p.bytes);
    p.length = 0;
    p.whole = nullptr;
    std::size_t n = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        std::size_t need = *c == '\n' ? 2 : 1;
        if (n + need > sizeof p.bytes) {
            p.whole = text;
            return;
        }
        if (*c == '\n')
            p.bytes[n++] = '\r';
        p.bytes[n++] = *c;
    }
    p.length = n;
}

inline void put(report *r, const piece &p) {
    if (p.whole != nullptr) {
        framework::report_text(r, p.whole);
        return;
    }
    char *at = framework::report_room(r, sizeof p.bytes);
    std::memcpy(at, p.bytes, sizeof p.bytes);
    r->used += p.length;
}

piece system_pieces[256];
piece char_pieces[256];
piece two_byte_pieces[768];

// System-string (single-byte) mode: a zero byte ends a line, every other
// byte is its own entry of the character table.
void decode_system(source &s, const char *const *charset, report *r) {
    make_piece(system_pieces[0], "\n");
    for (int c = 1; c < 256; ++c)
        make_piece(system_pieces[c], charset[c]);
    for (std::size_t n; (n = next_block(s)) > 0;)
        for (std::size_t i = 0; i < n; ++i)
            put(r, system_pieces[s.block[i]]);
}

// Multi-byte mode of games 1 and 2: the lead codes 208-210 take the next
// byte, whatever it is, as the second code of a two-byte entry; every other
// byte is an entry of the one-byte table. A lead code at the very end of
// the source has no second code and writes nothing.
void decode_multibyte(source &s, const decoder &d, report *r) {
    for (int c = 0; c < 256; ++c)
        make_piece(char_pieces[c], d.message_chars[c]);
    for (int k = 0; k < 768; ++k)
        make_piece(two_byte_pieces[k], d.two_byte[k]);
    int lead = -1;
    for (std::size_t n; (n = next_block(s)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            unsigned c = s.block[i];
            if (lead >= 0) {
                put(r, two_byte_pieces[(lead - 208) * 256 + static_cast<int>(c)]);
                lead = -1;
            } else if (c >= 208 && c <= 210) {
                lead = static_cast<int>(c);
            } else {
                put(r, char_pieces[c]);
            }
        }
    }
}

void write_symbol(const message_code &m, std::int32_t v, report *r) {
    const char *text = nullptr;
    if (m.rule == symbol_rule::offset_512) {
        if (v >= 512) {
            if (v - 512 < m.symbol_count)
                text = m.symbols[v - 512];
        } else if (m.party != nullptr && v >= 201 && v <= 208) {
            text = m.party[v - 201];
        } else if (v >= 0 && v < m.control_count) {
            text = m.controls[v];
        }
    } else if ((v & 0x1000) != 0) {
        std::int32_t code = v & ~0x1000;
        if (code >= 0 && code < m.control_count)
            text = m.controls[code];
    } else if (v == 0) {
        text = " ";
    } else {
        text = m.symbols[v & 0x3FF];
    }
    if (text != nullptr)
        framework::report_text(r, text);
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

// Message-string mode: the source is one bit stream; each bit takes the
// current node's 1-branch or 0-branch, and a leaf writes its symbol and
// starts the next code at the root. A code may run on into the next byte;
// one left unfinished at the end of the source writes nothing.
void decode_messages(source &s, const message_code &m, report *r) {
    const std::int32_t root = m.nodes - 1;
    const branch *const next[2] = {m.next[0], m.next[1]};
    std::int32_t node = root;
    for (std::size_t n; (n = next_block(s)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            unsigned bits = m.low_bit_first ? s.block[i] : reversed.of[s.block[i]];
            for (int k = 0; k < 8; ++k, bits >>= 1) {
                const branch &e = next[bits & 1][node];
                if (e.leaf == 0) {
                    node = e.value;
                } else {
                    write_symbol(m, e.value, r);
                    node = root;
                }
            }
        }
    }
}

}  // namespace

int decode_file(const decoder &d, const char *src, const char *dst, int mode) {
    if (src == nullptr || src[0] == '\0' || dst == nullptr || dst[0] == '\0')
        return 0;
    source &s = input;
    s.fp = std::fopen(src, "rb");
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
    errno = 0;
    char src[framework::path_size] = {};
    char dst[framework::path_size] = {};
    int mode = 0;
    bool help = false;
    bool invalid = false;
    framework::set_progname(argc > 0 ? argv[0] : nullptr);

    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (arg == nullptr)
            continue;
        if (arg[0] == '-') {
            for (const char *p = arg + 1; *p != '\0'; ++p) {
                char c = *p;
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
                if (c == 'h')
                    help = true;
                else if (c == 'm')
                    mode = 1;
                else if (c == 's')
                    mode = 0;
                else
                    invalid = true;
            }
        } else if (src[0] == '\0') {
            framework::copy_path(src, arg, framework::path_size);
        } else if (dst[0] == '\0') {
            framework::copy_path(dst, arg, framework::path_size);
        }
    }

    if (help) {
        std::printf("%s\n", d.banner);
        std::printf("%s: [option] src-filename dst-filename\n", framework::get_progname());
        std::printf("\t-s\tdecode in %s mode\n", d.system_mode);
        std::printf("\t-m\tdecode in %s mode\n", d.message_mode);
        std::printf("\t-h\tdisplay this help and exit\n");
        std::printf("\n");
        // Help that could not be written is not a success.
        bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
        return failed ? 1 : 0;
    }
    if (invalid)
        framework::error_exit("Invalid option");
    if (src[0] == '\0' || dst[0] == '\0')
        framework::error_exit("Too few arguments");
    if (!decode_file(d, src, dst, mode))
        framework::error_exit("Cannot decode");
    return 0;
}

}  // namespace decoders
