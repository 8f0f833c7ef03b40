// IPS and BPS patches: the writers' bytes against layouts written out by
// hand from the formats' description, round trips through both our
// appliers and the tests' own (patch_reference.h), and malformed patches,
// each a clean failure with its reason.
#include "framework/patch.h"
#include "patch_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using framework::patch_error;
using framework::patch_fault;
using framework::patch_kind;
using bytes = std::vector<unsigned char>;

namespace {

// Patch bytes written out piece by piece.
struct build {
    bytes b;
    build &text(const std::string &s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    build &u8(unsigned v) {
        b.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    build &be16(unsigned v) { return u8(v >> 8).u8(v & 0xFF); }
    build &be24(unsigned v) { return u8(v >> 16).u8((v >> 8) & 0xFF).u8(v & 0xFF); }
    build &le32(std::uint32_t v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF).u8((v >> 16) & 0xFF).u8(v >> 24); }
    build &raw(const bytes &more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    build &raw(const bytes &from, std::size_t offset, std::size_t count) {
        b.insert(b.end(), from.begin() + static_cast<long>(offset), from.begin() + static_cast<long>(offset + count));
        return *this;
    }
    // A BPS number, encoded as the format's description says.
    build &number(std::uint64_t v) {
        for (;;) {
            unsigned x = v & 0x7F;
            v >>= 7;
            if (v == 0)
                return u8(0x80 | x);
            u8(x);
            --v;
        }
    }
    build &action(unsigned command, std::uint64_t length) { return number((length - 1) << 2 | command); }
    // The footer: source and target CRC32s, then the patch's own.
    build &footer(std::uint32_t source_crc, std::uint32_t target_crc) {
        le32(source_crc).le32(target_crc);
        return le32(patch_reference::crc32(b));
    }
};

bytes text_bytes(const std::string &s) { return bytes(s.begin(), s.end()); }

std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v));
    return buf;
}

bytes ips(const bytes &source, const bytes &target) {
    bytes patch;
    patch_error error;
    EXPECT_TRUE(framework::write_ips(source, target, patch, error)) << error.message;
    return patch;
}

// Bytes with no two neighbours alike, so that no run record applies.
bytes distinct(std::size_t size, unsigned seed = 1) {
    bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<unsigned char>(1 + (i * 7 + seed) % 251);
    return b;
}

}  // namespace

TEST(PatchKind, ToldByTheFirstBytes) {
    struct {
        std::string data;
        patch_kind kind;
    } cases[] = {
        {"PATCH", patch_kind::ips}, {"PATCHEOF", patch_kind::ips}, {"BPS1", patch_kind::bps},
        {"BPS1\x80\x80\x80", patch_kind::bps}, {"PATC", patch_kind::none}, {"BPS", patch_kind::none},
        {"BPS2", patch_kind::none}, {"UPS1", patch_kind::none}, {"patch", patch_kind::none}, {"", patch_kind::none},
    };
    for (const auto &c : cases)
        EXPECT_EQ(framework::patch_kind_of(text_bytes(c.data)), c.kind) << c.data;
}

// ---- Writing IPS -------------------------------------------------------------

TEST(IpsWriter, RecordsAsTheFormatLaysThemOut) {
    const bytes zeros(64, 0);
    auto with = [&zeros](std::size_t offset, const bytes &piece) {
        bytes t = zeros;
        std::copy(piece.begin(), piece.end(), t.begin() + static_cast<long>(offset));
        return t;
    };
    bytes change_4_gap_5 = with(0x10, {1, 2, 3, 4, 0, 0, 0, 0, 0, 9});
    bytes change_4_gap_6 = with(0x10, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 9});
    auto cat = [](std::initializer_list<bytes> parts) {
        bytes all;
        for (const bytes &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    bytes run_20 = with(0x10, cat({distinct(4), bytes(20, 0xFF), distinct(4, 5)}));
    bytes run_13 = with(0x10, cat({distinct(4), bytes(13, 0xFF), distinct(4, 5)}));
    bytes run_9_at_end = with(0x10, {1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    bytes run_8_at_end = with(0x10, {1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    bytes run_4_alone = with(0x20, {7, 7, 7, 7});
    bytes run_3_alone = with(0x20, {7, 7, 7});

    struct {
        const char *name;
        bytes target;
        bytes patch;
    } cases[] = {
        {"equal images", zeros, build().text("PATCHEOF").b},
        {"one byte", with(0x10, {0xAA}), build().text("PATCH").be24(0x10).be16(1).u8(0xAA).text("EOF").b},
        {"five equal bytes taken in", change_4_gap_5,
         build().text("PATCH").be24(0x10).be16(10).raw(change_4_gap_5, 0x10, 10).text("EOF").b},
        {"six equal bytes end the record", change_4_gap_6,
         build().text("PATCH").be24(0x10).be16(4).u8(1).u8(2).u8(3).u8(4).be24(0x1A).be16(1).u8(9).text("EOF").b},
        {"a run of 20 inside a record", run_20,
         build()
             .text("PATCH")
             .be24(0x10)
             .be16(4)
             .raw(run_20, 0x10, 4)
             .be24(0x14)
             .be16(0)
             .be16(20)
             .u8(0xFF)
             .be24(0x28)
             .be16(4)
             .raw(run_20, 0x28, 4)
             .text("EOF")
             .b},
        {"a run of 13 inside stays in the record", run_13,
         build().text("PATCH").be24(0x10).be16(21).raw(run_13, 0x10, 21).text("EOF").b},
        {"a run of 9 at the end", run_9_at_end,
         build().text("PATCH").be24(0x10).be16(3).u8(1).u8(2).u8(3).be24(0x13).be16(0).be16(9).u8(0xEE).text("EOF").b},
        {"a run of 8 at the end stays", run_8_at_end,
         build().text("PATCH").be24(0x10).be16(11).raw(run_8_at_end, 0x10, 11).text("EOF").b},
        {"a run of 4 alone", run_4_alone, build().text("PATCH").be24(0x20).be16(0).be16(4).u8(7).text("EOF").b},
        {"a run of 3 alone", run_3_alone, build().text("PATCH").be24(0x20).be16(3).u8(7).u8(7).u8(7).text("EOF").b},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ips(zeros, c.target), c.patch) << c.name;
        EXPECT_EQ(patch_reference::apply_ips(zeros, c.patch), c.target) << c.name;
    }
}

TEST(IpsWriter, TargetsOfAnotherSize) {
    const bytes source = distinct(16);
    bytes longer = source;
    longer.insert(longer.end(), {'A', 'B', 'C'});
    bytes longer_zeros = source;
    longer_zeros.resize(26, 0);  // zeros past the end are written too
    bytes shorter(source.begin(), source.begin() + 10);
    bytes shorter_changed = shorter;
    shorter_changed[2] = 0xCC;
    struct {
        const char *name;
        bytes target;
        bytes patch;
    } cases[] = {
        {"longer", longer, build().text("PATCH").be24(16).be16(3).text("ABC").text("EOF").b},
        {"longer by zeros", longer_zeros, build().text("PATCH").be24(16).be16(0).be16(10).u8(0).text("EOF").b},
        {"shorter", shorter, build().text("PATCHEOF").be24(10).b},
        {"shorter and changed", shorter_changed,
         build().text("PATCH").be24(2).be16(1).u8(0xCC).text("EOF").be24(10).b},
        {"empty", {}, build().text("PATCHEOF").be24(0).b},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ips(source, c.target), c.patch) << c.name;
        EXPECT_EQ(patch_reference::apply_ips(source, c.patch), c.target) << c.name;
    }
    // From an empty source: every byte.
    EXPECT_EQ(ips({}, {5, 6}), build().text("PATCH").be24(0).be16(2).u8(5).u8(6).text("EOF").b);
}

TEST(IpsWriter, NoRecordStartsAtTheOffsetThatReadsAsEof) {
    constexpr std::size_t eof = 0x454F46;
    const bytes source(eof + 0x20, 0);
    bytes one = source;
    one[eof] = 0x11;
    bytes run = source;
    std::fill_n(run.begin() + eof, 30, 0x22);
    run[eof - 1] = 0x33;  // a run cannot take in the byte before
    // A long stretch whose second record would start there.
    bytes spanning = source;
    bytes piece = distinct(65535 + 10);
    std::copy(piece.begin(), piece.end(), spanning.begin() + static_cast<long>(eof - 65535));

    EXPECT_EQ(ips(source, one), build().text("PATCH").be24(eof - 1).be16(2).u8(0).u8(0x11).text("EOF").b);
    EXPECT_EQ(ips(source, run),
              build().text("PATCH").be24(eof - 1).be16(2).u8(0x33).u8(0x22).be24(eof + 1).be16(0).be16(29).u8(0x22).text(
                  "EOF").b);
    EXPECT_EQ(ips(source, spanning), build()
                                         .text("PATCH")
                                         .be24(eof - 65535)
                                         .be16(65535)
                                         .raw(spanning, eof - 65535, 65535)
                                         .be24(eof - 1)
                                         .be16(11)
                                         .raw(spanning, eof - 1, 11)
                                         .text("EOF")
                                         .b);
    for (const bytes *t : {&one, &run, &spanning})
        EXPECT_EQ(patch_reference::apply_ips(source, ips(source, *t)), *t);
}

TEST(IpsWriter, RecordsHoldAtMost65535Bytes) {
    const bytes source(200000, 0);
    bytes literal = source;
    bytes piece = distinct(70000);
    std::copy(piece.begin(), piece.end(), literal.begin());
    bytes run = source;
    std::fill_n(run.begin() + 50000, 140000, 0x5A);
    EXPECT_EQ(ips(source, literal),
              build().text("PATCH").be24(0).be16(65535).raw(piece, 0, 65535).be24(65535).be16(4465).raw(piece, 65535, 4465).text(
                  "EOF").b);
    EXPECT_EQ(ips(source, run), build()
                                    .text("PATCH")
                                    .be24(50000)
                                    .be16(0)
                                    .be16(65535)
                                    .u8(0x5A)
                                    .be24(50000 + 65535)
                                    .be16(0)
                                    .be16(65535)
                                    .u8(0x5A)
                                    .be24(50000 + 2 * 65535)
                                    .be16(0)
                                    .be16(140000 - 2 * 65535)
                                    .u8(0x5A)
                                    .text("EOF")
                                    .b);
}

TEST(IpsWriter, WhatIpsCannotAddressIsAnError) {
    constexpr std::size_t mib16 = std::size_t{1} << 24;
    const bytes source(mib16 + 16, 0);
    bytes patch{1};
    patch_error error;

    bytes below = source;
    below[mib16 - 1] = 1;
    below[mib16 + 3] = 2;  // in the same record, which starts below 16 MiB
    EXPECT_TRUE(framework::write_ips(source, below, patch, error));
    EXPECT_EQ(patch, build().text("PATCH").be24(mib16 - 1).be16(5).u8(1).u8(0).u8(0).u8(0).u8(2).text("EOF").b);

    bytes beyond = source;
    beyond[mib16 + 8] = 1;
    EXPECT_FALSE(framework::write_ips(source, beyond, patch, error));
    EXPECT_EQ(error.fault, patch_fault::ips_offset_limit);
    EXPECT_EQ(error.message, "The images differ at 0x1000008, beyond the 16 MiB that IPS can address");
    EXPECT_TRUE(patch.empty());

    bytes cut(source.begin(), source.begin() + mib16);
    EXPECT_FALSE(framework::write_ips(source, cut, patch, error));
    EXPECT_EQ(error.fault, patch_fault::ips_size_limit);
    EXPECT_EQ(error.message, "The target's size, 16777216 bytes, is beyond the 16 MiB that IPS can record");
    cut.pop_back();
    EXPECT_TRUE(framework::write_ips(source, cut, patch, error));
    EXPECT_EQ(patch, build().text("PATCHEOF").be24(0xFFFFFF).b);
}

// ---- Writing BPS -------------------------------------------------------------

TEST(BpsWriter, ActionsAsTheFormatLaysThemOut) {
    const bytes source = text_bytes("ABCDEFGH");
    auto expect = [&source](const bytes &target, const bytes &actions, const char *name) {
        bytes want = build()
                         .text("BPS1")
                         .number(source.size())
                         .number(target.size())
                         .number(0)
                         .raw(actions)
                         .footer(patch_reference::crc32(source), patch_reference::crc32(target))
                         .b;
        EXPECT_EQ(framework::write_bps(source, target), want) << name;
        EXPECT_EQ(patch_reference::apply_bps(source, want), target) << name;
    };
    // SourceRead is 0, TargetRead 1, TargetCopy 3; a one-byte number n is
    // 0x80 | n.
    expect(source, build().action(0, 8).b, "equal");
    expect(text_bytes("ABXDEFGH"), build().action(0, 2).action(1, 1).text("X").action(0, 5).b, "one byte");
    expect(text_bytes("ABXDYFGH"), build().action(0, 2).action(1, 3).text("XDY").action(0, 3).b,
           "one equal byte taken in");
    expect(text_bytes("AXCDYFGHZ"), build().action(0, 1).action(1, 4).text("XCDY").action(0, 3).action(1, 1).text("Z").b,
           "two equal bytes taken in, three not");
    expect(text_bytes("ABCDEFGHIJ"), build().action(0, 8).action(1, 2).text("IJ").b, "longer");
    expect(text_bytes("ABCD"), build().action(0, 4).b, "shorter");
    expect({}, {}, "empty");
    bytes run = text_bytes("AB");
    run.resize(24, 0xFF);
    // One 0xFF read at offset 2, then 21 copied from offset 2 (d = 2 << 1).
    expect(run, build().action(0, 2).action(1, 1).u8(0xFF).action(3, 21).number(2 << 1).b, "a run");
    bytes runs = text_bytes("AB");
    runs.resize(14, 0x11);
    runs.resize(30, 0x22);
    // The second copy starts 12 bytes after where the first ended (at 13).
    expect(runs,
           build().action(0, 2).action(1, 1).u8(0x11).action(3, 11).number(2 << 1).action(1, 1).u8(0x22).action(3, 15).number(1 << 1).b,
           "two runs");
    bytes short_run = text_bytes("AB");
    short_run.resize(13, 0x11);  // 11 bytes: read as they are
    expect(short_run, build().action(0, 2).action(1, 11).raw(bytes(11, 0x11)).b, "a run of 11");
}

// ---- Round trips ---------------------------------------------------------------

namespace {

// A target made from source by a few edits of the kinds an edited image
// has: single bytes, short stretches, runs, and sometimes another size.
bytes edited(const bytes &source, std::mt19937 &rng, bool resize) {
    bytes t = source;
    auto pick = [&rng](std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    int edits = static_cast<int>(pick(12));
    for (int e = 0; e < edits && !t.empty(); ++e) {
        std::size_t at = pick(t.size());
        std::size_t len = std::min(t.size() - at, 1 + pick(e % 3 == 0 ? 200 : 8));
        unsigned char v = static_cast<unsigned char>(pick(256));
        switch (pick(3)) {
        case 0:
            t[at] ^= 0x5A;
            break;
        case 1:
            for (std::size_t k = 0; k < len; ++k)
                t[at + k] = static_cast<unsigned char>(pick(256));
            break;
        default:
            std::fill_n(t.begin() + static_cast<long>(at), len, v);
        }
    }
    if (resize) {
        std::size_t change = pick(300);
        if (pick(2) == 0)
            t.resize(t.size() > change ? t.size() - change : 0);
        else
            for (std::size_t k = 0; k < change; ++k)
                t.push_back(pick(3) == 0 ? static_cast<unsigned char>(pick(256)) : 0xFF);
    }
    return t;
}

void expect_round_trip(const bytes &source, const bytes &target, const std::string &name) {
    bytes patched;
    patch_error error;
    bytes i = ips(source, target);
    ASSERT_TRUE(framework::apply_ips(source, i, patched, error)) << name << ": " << error.message;
    EXPECT_EQ(patched, target) << name << " (IPS)";
    EXPECT_EQ(patch_reference::apply_ips(source, i), target) << name << " (IPS, reference)";
    bytes b = framework::write_bps(source, target);
    ASSERT_TRUE(framework::apply_bps(source, b, patched, error)) << name << ": " << error.message;
    EXPECT_EQ(patched, target) << name << " (BPS)";
    EXPECT_EQ(patch_reference::apply_bps(source, b), target) << name << " (BPS, reference)";
    patch_reference::bps_footer f = patch_reference::footer(b);
    EXPECT_EQ(f.source_crc, patch_reference::crc32(source)) << name;
    EXPECT_EQ(f.target_crc, patch_reference::crc32(target)) << name;
    EXPECT_EQ(f.patch_crc, patch_reference::crc32(b.data(), b.size() - 4)) << name;
}

}  // namespace

TEST(PatchRoundTrip, EditedImagesComeBackThroughBothAppliers) {
    std::mt19937 rng(20240601);
    for (int n = 0; n < 400; ++n) {
        std::size_t size = std::uniform_int_distribution<std::size_t>(0, 3000)(rng);
        bytes source(size);
        for (auto &x : source)
            x = static_cast<unsigned char>(rng() % 4 == 0 ? rng() : 0);
        expect_round_trip(source, edited(source, rng, n % 4 == 3), "case " + std::to_string(n));
        if (HasFatalFailure())
            return;
    }
}

TEST(PatchRoundTrip, ACartridgeSizedImageWithChangesAroundTheEofOffset) {
    std::mt19937 rng(7);
    bytes source(5 << 20);
    for (auto &x : source)
        x = static_cast<unsigned char>(rng());
    bytes target = source;
    for (std::size_t at : {std::size_t{0}, std::size_t{0x7FC0}, std::size_t{0x200000}, std::size_t{0x454F40},
                           std::size_t{0x454F46}, std::size_t{(5 << 20) - 1}})
        target[at] ^= 0xFF;
    std::fill_n(target.begin() + 0x454F30, 0x40, 0x00);  // a run across it
    expect_round_trip(source, target, "5 MiB");
}

// Our BPS applier against the reference on patches that use every action,
// SourceCopy and TargetCopy backwards and forwards and overlapping, built
// here action by action.
TEST(BpsApplier, AgreesWithTheReferenceOnEveryAction) {
    std::mt19937 rng(99);
    auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    for (int n = 0; n < 300; ++n) {
        bytes source(1 + pick(400));
        for (auto &x : source)
            x = static_cast<unsigned char>(rng());
        bytes target;
        build actions;
        std::size_t source_rel = 0, target_rel = 0;
        int count = 1 + static_cast<int>(pick(30));
        for (int a = 0; a < count; ++a) {
            std::size_t length = 1 + pick(40);
            switch (pick(target.empty() ? 3 : 4)) {
            case 0:
                if (target.size() + length > source.size())
                    continue;
                actions.action(0, length);
                target.insert(target.end(), source.begin() + static_cast<long>(target.size()),
                              source.begin() + static_cast<long>(target.size() + length));
                break;
            case 1:
                actions.action(1, length);
                for (std::size_t k = 0; k < length; ++k) {
                    unsigned char x = static_cast<unsigned char>(rng());
                    actions.u8(x);
                    target.push_back(x);
                }
                break;
            case 2: {
                if (length > source.size())
                    continue;
                std::size_t at = pick(source.size() - length + 1);
                actions.action(2, length).number(at >= source_rel ? (at - source_rel) << 1 : (source_rel - at) << 1 | 1);
                target.insert(target.end(), source.begin() + static_cast<long>(at),
                              source.begin() + static_cast<long>(at + length));
                source_rel = at + length;
                break;
            }
            default: {
                std::size_t at = pick(target.size());
                actions.action(3, length).number(at >= target_rel ? (at - target_rel) << 1 : (target_rel - at) << 1 | 1);
                for (std::size_t k = 0; k < length; ++k) {
                    unsigned char x = target[at + k];
                    target.push_back(x);
                }
                target_rel = at + length;
            }
            }
        }
        bytes patch = build()
                          .text("BPS1")
                          .number(source.size())
                          .number(target.size())
                          .number(3)
                          .text("{ }")
                          .raw(actions.b)
                          .footer(patch_reference::crc32(source), patch_reference::crc32(target))
                          .b;
        bytes patched;
        patch_error error;
        ASSERT_TRUE(framework::apply_bps(source, patch, patched, error)) << n << ": " << error.message;
        EXPECT_EQ(patched, target) << n;
        EXPECT_EQ(patch_reference::apply_bps(source, patch), target) << n;
    }
}

// ---- Malformed patches -------------------------------------------------------

TEST(PatchApplier, EveryCutIsACleanError) {
    std::mt19937 rng(3);
    bytes source(600);
    for (auto &x : source)
        x = static_cast<unsigned char>(rng());
    bytes target = edited(source, rng, false);
    std::fill_n(target.begin() + 100, 50, 0x77);
    bytes shorter(target.begin(), target.begin() + 500);
    // An IPS patch with a size after "EOF", cut right before the size, is
    // whole: the image then keeps its length.
    bytes uncut = shorter;
    uncut.insert(uncut.end(), source.begin() + 500, source.end());
    struct {
        bytes patch;
        std::size_t whole_at;
        bytes whole;
    } cases[] = {
        {ips(source, target), 0, {}},
        {ips(source, shorter), ips(source, shorter).size() - 3, uncut},
        {framework::write_bps(source, target), 0, {}},
    };
    for (const auto &c : cases) {
        for (std::size_t cut = 0; cut < c.patch.size(); ++cut) {
            bytes piece(c.patch.begin(), c.patch.begin() + static_cast<long>(cut));
            bytes patched{1};
            patch_error error;
            bool applied = framework::apply_patch(source, piece, patched, error);
            bool whole = c.whole_at > 0 && cut == c.whole_at;
            EXPECT_EQ(applied, whole) << "cut at " << cut << " of " << c.patch.size() << ": " << error.message;
            if (whole) {
                EXPECT_EQ(patched, c.whole);
                continue;
            }
            EXPECT_NE(error.fault, patch_fault::none);
            EXPECT_FALSE(error.message.empty());
            EXPECT_TRUE(patched.empty());
        }
    }
}

TEST(IpsApplier, MalformedPatchesAndTheirReasons) {
    const bytes source(16, 0xAB);
    struct {
        const char *name;
        bytes patch;
        patch_fault fault;
        std::string message;
    } cases[] = {
        {"not a patch", text_bytes("PATCX"), patch_fault::not_a_patch,
         "Not an IPS patch: it does not begin with \"PATCH\""},
        {"no records, no end", text_bytes("PATCH"), patch_fault::ips_no_end,
         "The IPS patch ends without its end marker \"EOF\": it may be cut short"},
        {"no end after a record", build().text("PATCH").be24(1).be16(1).u8(0).b, patch_fault::ips_no_end,
         "The IPS patch ends without its end marker \"EOF\": it may be cut short"},
        {"cut in an offset", build().text("PATCH").be16(0).b, patch_fault::cut_short,
         "The IPS patch ends inside its record at 0x5"},
        {"cut in a length", build().text("PATCH").be24(1).be16(1).u8(0).be24(2).u8(0).b, patch_fault::cut_short,
         "The IPS patch ends inside its record at 0xB"},
        {"cut in the data", build().text("PATCH").be24(1).be16(4).u8(1).u8(2).b, patch_fault::cut_short,
         "The IPS patch ends inside its record at 0x5"},
        {"cut in a run", build().text("PATCH").be24(1).be16(0).be16(4).b, patch_fault::cut_short,
         "The IPS patch ends inside its record at 0x5"},
        {"one byte after EOF", build().text("PATCHEOF").u8(0).b, patch_fault::ips_after_end,
         "The IPS patch goes on after its end marker \"EOF\" with something other than a 3-byte size"},
        {"four bytes after EOF", build().text("PATCHEOF").be24(4).u8(0).b, patch_fault::ips_after_end,
         "The IPS patch goes on after its end marker \"EOF\" with something other than a 3-byte size"},
        {"a size past the image", build().text("PATCHEOF").be24(17).b, patch_fault::ips_size_beyond,
         "The size after the IPS patch's end marker, 17 bytes, is larger than the patched image, 16 bytes"},
        {"a record past 16 MiB", build().text("PATCH").be24(0xFFFFFF).be16(2).u8(1).u8(2).text("EOF").b,
         patch_fault::too_large,
         "The IPS patch's record at 0x5 writes up to 0x1000000, past the 16 MiB that a patched image may have"},
        {"a run past 16 MiB", build().text("PATCH").be24(0xFF0002).be16(0).be16(0xFFFF).u8(1).text("EOF").b,
         patch_fault::too_large,
         "The IPS patch's record at 0x5 writes up to 0x1000000, past the 16 MiB that a patched image may have"},
    };
    for (const auto &c : cases) {
        bytes patched{1};
        patch_error error;
        EXPECT_FALSE(framework::apply_ips(source, c.patch, patched, error)) << c.name;
        EXPECT_EQ(error.fault, c.fault) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_TRUE(patched.empty()) << c.name;
    }
    bytes patched;
    patch_error error;
    EXPECT_FALSE(framework::apply_ips(bytes((16 << 20) + 1), text_bytes("PATCHEOF"), patched, error));
    EXPECT_EQ(error.fault, patch_fault::too_large);
    EXPECT_EQ(error.message, "The image has 16777217 bytes, more than the 16 MiB that a patch is applied to");
}

TEST(IpsApplier, RecordsPastTheEndExtendTheImage) {
    const bytes source(4, 0xAB);
    bytes patched;
    patch_error error;
    // A gap up to a record past the end is zeros; a run of none writes
    // nothing, not even the gap.
    ASSERT_TRUE(framework::apply_ips(source, build().text("PATCH").be24(6).be16(1).u8(0xCD).text("EOF").b, patched, error));
    EXPECT_EQ(patched, (bytes{0xAB, 0xAB, 0xAB, 0xAB, 0, 0, 0xCD}));
    ASSERT_TRUE(framework::apply_ips(source, build().text("PATCH").be24(9).be16(0).be16(0).u8(1).text("EOF").b, patched, error));
    EXPECT_EQ(patched, source);
    // Records apply in order; a later one writes over an earlier one.
    ASSERT_TRUE(framework::apply_ips(
        source, build().text("PATCH").be24(0).be16(0).be16(3).u8(1).be24(1).be16(1).u8(2).text("EOF").be24(3).b, patched,
        error));
    EXPECT_EQ(patched, (bytes{1, 2, 1}));
}

namespace {

// A BPS patch of a 4-byte source "ABCD" with the given header numbers,
// metadata and actions, and the CRC32s given (or the right ones).
struct bps_case {
    const char *name;
    bytes patch;
    patch_fault fault;
    std::string message;
};

const bytes abcd = text_bytes("ABCD");

bytes bps(std::uint64_t source_size, std::uint64_t target_size, const bytes &actions, std::uint32_t target_crc,
          std::uint32_t source_crc = patch_reference::crc32(abcd)) {
    return build()
        .text("BPS1")
        .number(source_size)
        .number(target_size)
        .number(0)
        .raw(actions)
        .footer(source_crc, target_crc)
        .b;
}

}  // namespace

TEST(BpsApplier, MalformedPatchesAndTheirReasons) {
    const std::uint32_t abcd_crc = patch_reference::crc32(abcd);
    bytes damaged = framework::write_bps(abcd, text_bytes("ABCE"));
    damaged[6] ^= 1;
    const std::uint32_t damaged_crc = patch_reference::crc32(damaged.data(), damaged.size() - 4);
    bytes long_number = build().text("BPS1").raw(bytes(9, 0)).footer(0, 0).b;
    bytes open_number = build().text("BPS1").u8(0).u8(0).u8(0).footer(0, 0).b;
    bytes big_metadata = build().text("BPS1").number(4).number(4).number(100).footer(abcd_crc, abcd_crc).b;
    const bps_case cases[] = {
        {"not a patch", text_bytes("BPS2"), patch_fault::not_a_patch, "Not a BPS patch: it does not begin with \"BPS1\""},
        {"too short", build().text("BPS1").raw(bytes(14, 0x80)).b, patch_fault::cut_short,
         "The BPS patch has 18 bytes, too few to be one"},
        {"damaged", damaged, patch_fault::bps_patch_crc,
         "The BPS patch is damaged or cut short: its CRC32 is " + hex(damaged_crc) + ", it records " +
             hex(patch_reference::little_endian32(damaged, damaged.size() - 4))},
        {"a number into the checksums", open_number, patch_fault::cut_short,
         "The BPS patch's number at 0x4 runs into the checksums at its end"},
        {"a number too long", long_number, patch_fault::bps_number,
         "The BPS patch's number at 0x4 is larger than any size or offset"},
        {"metadata past the end", big_metadata, patch_fault::cut_short,
         "The BPS patch's metadata, 100 bytes, runs past its end"},
        {"a huge target", bps(4, std::uint64_t{1} << 40, {}, 0), patch_fault::too_large,
         "The BPS patch's target has 1099511627776 bytes, more than the 16 MiB that a patched image may have"},
        {"another image", bps(4, 4, build().action(0, 4).b, abcd_crc, 0x12345678), patch_fault::bps_source_crc,
         "The patch was made for another image: the CRC32 of its source is 12345678, this image's is " + hex(abcd_crc)},
        {"another size", bps(5, 4, build().action(0, 4).b, abcd_crc), patch_fault::bps_source_size,
         "The patch was made for an image of 5 bytes, this image has 4"},
        {"writing past the target", bps(4, 2, build().action(0, 3).b, 0), patch_fault::bps_action,
         "The BPS patch's action at 0x7 writes past the end of its target, 2 bytes"},
        {"reading past the source", bps(4, 6, build().action(0, 5).b, 0), patch_fault::bps_action,
         "The BPS patch's action at 0x7 reads past the end of its source, 4 bytes"},
        {"reading past the actions", bps(4, 6, build().action(1, 4).text("xy").b, 0), patch_fault::bps_action,
         "The BPS patch's action at 0x7 reads past the end of its actions"},
        {"copying from before the source", bps(4, 4, build().action(2, 1).number(1 << 1 | 1).b, 0),
         patch_fault::bps_action, "The BPS patch's action at 0x7 copies from outside its source"},
        {"copying past the source", bps(4, 4, build().action(2, 2).number(3 << 1).b, 0), patch_fault::bps_action,
         "The BPS patch's action at 0x7 copies from outside its source"},
        {"copying from an empty target", bps(4, 4, build().action(3, 1).number(0).b, 0), patch_fault::bps_action,
         "The BPS patch's action at 0x7 copies from outside the target written before it"},
        {"copying from what is not written yet", bps(4, 4, build().action(0, 2).action(3, 1).number(2 << 1).b, 0),
         patch_fault::bps_action, "The BPS patch's action at 0x8 copies from outside the target written before it"},
        {"a copy without its offset", bps(4, 4, build().action(0, 2).action(3, 1).b, 0), patch_fault::cut_short,
         "The BPS patch's number at 0x9 runs into the checksums at its end"},
        {"a target written in part", bps(4, 4, build().action(0, 2).b, 0), patch_fault::bps_target_short,
         "The BPS patch's actions write 2 of its target's 4 bytes"},
        {"a wrong target", bps(4, 4, build().action(0, 4).b, 0xDEADBEEF), patch_fault::bps_target_crc,
         "The patched image's CRC32 is " + hex(abcd_crc) + ", not DEADBEEF as the patch records"},
    };
    for (const auto &c : cases) {
        bytes patched{1};
        patch_error error;
        EXPECT_FALSE(framework::apply_bps(abcd, c.patch, patched, error)) << c.name;
        EXPECT_EQ(error.fault, c.fault) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_TRUE(patched.empty()) << c.name;
    }
}

TEST(BpsApplier, CrcFaultsCarryBothCrcs) {
    bytes patched;
    patch_error error;
    const std::uint32_t abcd_crc = patch_reference::crc32(abcd);
    EXPECT_FALSE(framework::apply_bps(abcd, bps(4, 4, build().action(0, 4).b, abcd_crc, 0x0BADF00D), patched, error));
    EXPECT_EQ(error.fault, patch_fault::bps_source_crc);
    EXPECT_EQ(error.recorded, 0x0BADF00Du);
    EXPECT_EQ(error.actual, abcd_crc);
    EXPECT_FALSE(framework::apply_bps(abcd, bps(4, 4, build().action(0, 4).b, 0x00C0FFEE), patched, error));
    EXPECT_EQ(error.fault, patch_fault::bps_target_crc);
    EXPECT_EQ(error.recorded, 0x00C0FFEEu);
    EXPECT_EQ(error.actual, abcd_crc);
}

TEST(PatchApplier, TakesEitherKind) {
    const bytes target = text_bytes("ABXD");
    bytes patched;
    patch_error error;
    ASSERT_TRUE(framework::apply_patch(abcd, ips(abcd, target), patched, error));
    EXPECT_EQ(patched, target);
    ASSERT_TRUE(framework::apply_patch(abcd, framework::write_bps(abcd, target), patched, error));
    EXPECT_EQ(patched, target);
    EXPECT_FALSE(framework::apply_patch(abcd, text_bytes("UPS1xxxxxxxx"), patched, error));
    EXPECT_EQ(error.fault, patch_fault::not_a_patch);
    EXPECT_EQ(error.message, "Not an IPS or BPS patch: it begins with neither \"PATCH\" nor \"BPS1\"");
}
