#include "patch.h"

#include "crc32.h"

#include <algorithm>
#include <cstring>

namespace framework {

namespace {

constexpr unsigned char ips_magic[] = {'P', 'A', 'T', 'C', 'H'};
constexpr unsigned char ips_end[] = {'E', 'O', 'F'};
constexpr unsigned char bps_magic[] = {'B', 'P', 'S', '1'};

// A record whose 3-byte offset is this reads as the end marker "EOF".
constexpr std::size_t ips_eof_offset = 0x454F46;
// Offsets are 3 bytes: a record starts below 16 MiB.
constexpr std::size_t ips_offset_end = std::size_t{1} << 24;
// Lengths and run counts are 2 bytes.
constexpr std::size_t ips_record_most = 0xFFFF;
// "BPS1", the three numbers of the header (a byte each at least) and the
// three CRC32s.
constexpr std::size_t bps_shortest = sizeof bps_magic + 3 + 12;
// A number of more bytes than this is larger than any size or offset (its
// value would pass 2^56), and fits in 64 bits while it is read.
constexpr int bps_number_bytes = 8;

// The numbers of the messages: sizes in decimal, offsets in hexadecimal
// with 0x, CRC32s as eight hexadecimal digits (upper case).
std::string dec(std::uint64_t v) { return std::to_string(v); }

std::string hex_digits(std::uint64_t v, int width) {
    std::string s;
    do {
        s.insert(s.begin(), "0123456789ABCDEF"[v & 0xF]);
        v >>= 4;
    } while (v != 0 || static_cast<int>(s.size()) < width);
    return s;
}

std::string hex(std::uint64_t v) { return "0x" + hex_digits(v, 1); }
std::string crc_text(std::uint32_t v) { return hex_digits(v, 8); }

bool fail(patch_error &error, patch_fault fault, std::string message, std::uint32_t recorded = 0,
          std::uint32_t actual = 0) {
    error.fault = fault;
    error.message = std::move(message);
    error.recorded = recorded;
    error.actual = actual;
    return false;
}

bool begins_with(const unsigned char *data, std::size_t size, const unsigned char *magic, std::size_t length) {
    return size >= length && std::memcmp(data, magic, length) == 0;
}

std::uint32_t le32(const unsigned char *p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put_le32(std::vector<unsigned char> &out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void put_be(std::vector<unsigned char> &out, std::size_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::size_t be(const unsigned char *p, int bytes) {
    std::size_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

// ---- Writing -----------------------------------------------------------------

// The stretches in which target differs from source: every byte below both
// sizes that differs, and every byte of target past source's end. A
// stretch takes in the equal bytes between two differing ones where there
// are at most max_gap of them. f(begin, end) is called for each in order;
// it returns false to stop (and so does this).
template <typename F>
bool for_each_difference(std::span<const unsigned char> source, std::span<const unsigned char> target,
                         std::size_t max_gap, F f) {
    const std::size_t t = target.size();
    const std::size_t common = std::min(source.size(), t);
    auto equal = [&](std::size_t i) { return i < common && source[i] == target[i]; };
    std::size_t i = 0;
    for (;;) {
        while (equal(i))
            ++i;
        if (i >= t)
            return true;
        std::size_t begin = i;
        std::size_t end = i + 1;
        std::size_t j = end;
        for (;;) {
            std::size_t gap = 0;
            while (equal(j) && gap <= max_gap) {
                ++j;
                ++gap;
            }
            if (j >= t || gap > max_gap)
                break;
            end = ++j;  // j differs
        }
        if (!f(begin, end))
            return false;
        i = end;
    }
}

struct ips_writer {
    std::span<const unsigned char> target;
    std::vector<unsigned char> &out;
    patch_error &error;

    bool check_offset(std::size_t offset) {
        if (offset < ips_offset_end)
            return true;
        return fail(error, patch_fault::ips_offset_limit,
                    "The images differ at " + hex(offset) + ", beyond the 16 MiB that IPS can address");
    }

    // Records of target[begin, end).
    bool literal(std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end;) {
            std::size_t start = p == ips_eof_offset ? p - 1 : p;
            if (!check_offset(start))
                return false;
            std::size_t n = std::min(ips_record_most, end - start);
            put_be(out, start, 3);
            put_be(out, n, 2);
            out.insert(out.end(), target.begin() + static_cast<std::ptrdiff_t>(start),
                       target.begin() + static_cast<std::ptrdiff_t>(start + n));
            p = start + n;
        }
        return true;
    }

    // Run records of target[begin, end), all of one value.
    bool run(std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end;) {
            if (!check_offset(p))
                return false;
            if (p == ips_eof_offset) {
                // A run cannot start one byte earlier (that byte may hold
                // another value): the two bytes from there as a record.
                if (!literal(p - 1, p + 1))
                    return false;
                ++p;
                continue;
            }
            std::size_t n = std::min(ips_record_most, end - p);
            put_be(out, p, 3);
            put_be(out, 0, 2);
            put_be(out, n, 2);
            out.push_back(target[p]);
            p += n;
        }
        return true;
    }

    // One stretch of differences: literal records, and run records where a
    // run of one value is shorter as one. A run record takes 8 bytes; left
    // in a literal record its bytes cost their number, and a literal record
    // of its own after it costs a 5-byte header more (before it: the same).
    bool stretch(std::size_t begin, std::size_t end) {
        std::size_t pending = begin;  // start of the literal bytes not yet written
        for (std::size_t p = begin; p < end;) {
            std::size_t q = p + 1;
            while (q < end && target[q] == target[p])
                ++q;
            std::size_t as_run = 8 + (q < end ? 5 : 0);
            std::size_t as_literal = (q - p) + (pending == p ? 5 : 0);
            if (as_run < as_literal) {
                // A run at the offset that reads as "EOF" leaves its first
                // byte to the literal record before it.
                std::size_t run_start = p == ips_eof_offset ? p + 1 : p;
                if ((pending < run_start && !literal(pending, run_start)) || !run(run_start, q))
                    return false;
                pending = q;
            }
            p = q;
        }
        return pending >= end || literal(pending, end);
    }
};

// BPS's variable-length number.
void put_number(std::vector<unsigned char> &out, std::uint64_t v) {
    for (;;) {
        unsigned char x = v & 0x7F;
        v >>= 7;
        if (v == 0) {
            out.push_back(0x80 | x);
            return;
        }
        out.push_back(x);
        --v;
    }
}

enum bps_command : std::uint64_t { source_read = 0, target_read = 1, source_copy = 2, target_copy = 3 };

void put_action(std::vector<unsigned char> &out, bps_command command, std::size_t length) {
    put_number(out, (static_cast<std::uint64_t>(length) - 1) << 2 | command);
}

// ---- Reading BPS -------------------------------------------------------------

// Reads a number at patch[pos], below end; false (with error) where it
// runs into end or is too large.
bool read_number(const unsigned char *patch, std::size_t &pos, std::size_t end, std::uint64_t &value,
                 patch_error &error) {
    const std::size_t at = pos;
    value = 0;
    std::uint64_t shift = 1;
    for (int i = 0;; ++i) {
        if (pos >= end)
            return fail(error, patch_fault::cut_short,
                        "The BPS patch's number at " + hex(at) + " runs into the checksums at its end");
        if (i == bps_number_bytes)
            return fail(error, patch_fault::bps_number,
                        "The BPS patch's number at " + hex(at) + " is larger than any size or offset");
        unsigned char x = patch[pos++];
        value += (x & 0x7F) * shift;
        if ((x & 0x80) != 0)
            return true;
        shift <<= 7;
        value += shift;
    }
}

}  // namespace

patch_kind patch_kind_of(const unsigned char *data, std::size_t size) {
    if (begins_with(data, size, ips_magic, sizeof ips_magic))
        return patch_kind::ips;
    if (begins_with(data, size, bps_magic, sizeof bps_magic))
        return patch_kind::bps;
    return patch_kind::none;
}

bool write_ips(std::span<const unsigned char> source, std::span<const unsigned char> target,
               std::vector<unsigned char> &patch, patch_error &error) {
    patch.clear();
    std::vector<unsigned char> out(std::begin(ips_magic), std::end(ips_magic));
    if (target.size() < source.size() && target.size() >= ips_offset_end)
        return fail(error, patch_fault::ips_size_limit,
                    "The target's size, " + dec(target.size()) + " bytes, is beyond the 16 MiB that IPS can record");
    ips_writer w{target, out, error};
    // Up to five equal bytes cost no more inside a record than the 5-byte
    // header of a record of their own.
    if (!for_each_difference(source, target, 5, [&w](std::size_t b, std::size_t e) { return w.stretch(b, e); }))
        return false;
    out.insert(out.end(), std::begin(ips_end), std::end(ips_end));
    if (target.size() < source.size())
        put_be(out, target.size(), 3);
    patch = std::move(out);
    error = {};
    return true;
}

std::vector<unsigned char> write_bps(std::span<const unsigned char> source, std::span<const unsigned char> target) {
    std::vector<unsigned char> out(std::begin(bps_magic), std::end(bps_magic));
    put_number(out, source.size());
    put_number(out, target.size());
    put_number(out, 0);  // no metadata
    // A run as one byte read and a copy of it: an action and an offset more
    // than reading the run, worth it from this length on.
    constexpr std::size_t shortest_run = 12;
    std::size_t written = 0;  // output offset
    std::size_t copy_from = 0;  // TargetCopy's relative offset
    auto read_target = [&](std::size_t begin, std::size_t end) {
        if (begin < end) {
            put_action(out, target_read, end - begin);
            out.insert(out.end(), target.begin() + static_cast<std::ptrdiff_t>(begin),
                       target.begin() + static_cast<std::ptrdiff_t>(end));
        }
    };
    auto stretch = [&](std::size_t begin, std::size_t end) {
        if (written < begin)
            put_action(out, source_read, begin - written);
        std::size_t pending = begin;
        for (std::size_t p = begin; p < end;) {
            std::size_t q = p + 1;
            while (q < end && target[q] == target[p])
                ++q;
            if (q - p >= shortest_run) {
                read_target(pending, p + 1);
                put_action(out, target_copy, q - p - 1);
                put_number(out, p >= copy_from ? static_cast<std::uint64_t>(p - copy_from) << 1
                                               : static_cast<std::uint64_t>(copy_from - p) << 1 | 1);
                copy_from = q - 1;
                pending = q;
            }
            p = q;
        }
        read_target(pending, end);
        written = end;
        return true;
    };
    // An equal stretch of one or two bytes between differing ones costs no
    // more inside the TargetRead than a SourceRead and a new TargetRead.
    for_each_difference(source, target, 2, stretch);
    if (written < target.size())
        put_action(out, source_read, target.size() - written);
    put_le32(out, crc32(source.data(), source.size()));
    put_le32(out, crc32(target.data(), target.size()));
    put_le32(out, crc32(out.data(), out.size()));
    return out;
}

bool apply_ips(std::span<const unsigned char> source, std::span<const unsigned char> patch,
               std::vector<unsigned char> &target, patch_error &error) {
    target.clear();
    const unsigned char *p = patch.data();
    const std::size_t n = patch.size();
    if (patch_kind_of(p, n) != patch_kind::ips)
        return fail(error, patch_fault::not_a_patch, "Not an IPS patch: it does not begin with \"PATCH\"");
    if (source.size() > max_patched_size)
        return fail(error, patch_fault::too_large,
                    "The image has " + dec(source.size()) + " bytes, more than the 16 MiB that a patch is applied to");
    std::vector<unsigned char> out(source.begin(), source.end());
    std::size_t pos = sizeof ips_magic;
    for (;;) {
        const std::size_t record = pos;
        if (n - pos < 3)
            return n == pos ? fail(error, patch_fault::ips_no_end,
                                   "The IPS patch ends without its end marker \"EOF\": it may be cut short")
                            : fail(error, patch_fault::cut_short,
                                   "The IPS patch ends inside its record at " + hex(record));
        if (std::memcmp(p + pos, ips_end, sizeof ips_end) == 0) {
            pos += sizeof ips_end;
            break;
        }
        if (n - pos < 5)
            return fail(error, patch_fault::cut_short, "The IPS patch ends inside its record at " + hex(record));
        const std::size_t offset = be(p + pos, 3);
        std::size_t length = be(p + pos + 3, 2);
        pos += 5;
        const bool is_run = length == 0;
        if (is_run) {
            if (n - pos < 3)
                return fail(error, patch_fault::cut_short,
                            "The IPS patch ends inside its record at " + hex(record));
            length = be(p + pos, 2);
        } else if (n - pos < length) {
            return fail(error, patch_fault::cut_short, "The IPS patch ends inside its record at " + hex(record));
        }
        if (length > 0) {
            if (offset + length > max_patched_size)
                return fail(error, patch_fault::too_large,
                            "The IPS patch's record at " + hex(record) + " writes up to " + hex(offset + length - 1) +
                                ", past the 16 MiB that a patched image may have");
            if (offset + length > out.size())
                out.resize(offset + length, 0);
            if (is_run)
                std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(offset), length, p[pos + 2]);
            else
                std::memcpy(out.data() + offset, p + pos, length);
        }
        pos += is_run ? 3 : length;
    }
    if (n - pos == 3) {
        std::size_t size = be(p + pos, 3);
        if (size > out.size())
            return fail(error, patch_fault::ips_size_beyond,
                        "The size after the IPS patch's end marker, " + dec(size) +
                            " bytes, is larger than the patched image, " + dec(out.size()) + " bytes");
        out.resize(size);
    } else if (n != pos) {
        return fail(error, patch_fault::ips_after_end,
                    "The IPS patch goes on after its end marker \"EOF\" with something other than a 3-byte size");
    }
    target = std::move(out);
    error = {};
    return true;
}

bool apply_bps(std::span<const unsigned char> source, std::span<const unsigned char> patch,
               std::vector<unsigned char> &target, patch_error &error) {
    target.clear();
    const unsigned char *p = patch.data();
    const std::size_t n = patch.size();
    if (patch_kind_of(p, n) != patch_kind::bps)
        return fail(error, patch_fault::not_a_patch, "Not a BPS patch: it does not begin with \"BPS1\"");
    if (n < bps_shortest)
        return fail(error, patch_fault::cut_short, "The BPS patch has " + dec(n) + " bytes, too few to be one");
    const std::uint32_t patch_crc = crc32(p, n - 4);
    if (patch_crc != le32(p + n - 4))
        return fail(error, patch_fault::bps_patch_crc,
                    "The BPS patch is damaged or cut short: its CRC32 is " + crc_text(patch_crc) + ", it records " +
                        crc_text(le32(p + n - 4)),
                    le32(p + n - 4), patch_crc);
    const std::size_t actions_end = n - 12;
    std::size_t pos = sizeof bps_magic;
    std::uint64_t source_size = 0, target_size = 0, metadata_size = 0;
    if (!read_number(p, pos, actions_end, source_size, error) || !read_number(p, pos, actions_end, target_size, error) ||
        !read_number(p, pos, actions_end, metadata_size, error))
        return false;
    if (metadata_size > actions_end - pos)
        return fail(error, patch_fault::cut_short,
                    "The BPS patch's metadata, " + dec(metadata_size) + " bytes, runs past its end");
    pos += static_cast<std::size_t>(metadata_size);
    if (target_size > max_patched_size)
        return fail(error, patch_fault::too_large,
                    "The BPS patch's target has " + dec(target_size) +
                        " bytes, more than the 16 MiB that a patched image may have");
    const std::uint32_t source_crc = crc32(source.data(), source.size());
    if (source_crc != le32(p + n - 12))
        return fail(error, patch_fault::bps_source_crc,
                    "The patch was made for another image: the CRC32 of its source is " + crc_text(le32(p + n - 12)) +
                        ", this image's is " + crc_text(source_crc),
                    le32(p + n - 12), source_crc);
    if (source_size != source.size())
        return fail(error, patch_fault::bps_source_size,
                    "The patch was made for an image of " + dec(source_size) + " bytes, this image has " +
                        dec(source.size()));

    const std::size_t size = static_cast<std::size_t>(target_size);
    std::vector<unsigned char> out;
    out.reserve(size);
    std::size_t source_offset = 0;  // SourceCopy's relative offset
    std::size_t target_offset = 0;  // TargetCopy's relative offset
    while (pos < actions_end) {
        const std::size_t action = pos;
        std::uint64_t data = 0;
        if (!read_number(p, pos, actions_end, data, error))
            return false;
        const auto command = static_cast<bps_command>(data & 3);
        const std::uint64_t length = (data >> 2) + 1;
        const std::size_t written = out.size();
        if (length > size - written)
            return fail(error, patch_fault::bps_action,
                        "The BPS patch's action at " + hex(action) + " writes past the end of its target, " + dec(size) +
                            " bytes");
        const auto count = static_cast<std::size_t>(length);
        switch (command) {
        case source_read:
            if (count > source.size() || written > source.size() - count)
                return fail(error, patch_fault::bps_action,
                            "The BPS patch's action at " + hex(action) + " reads past the end of its source, " +
                                dec(source.size()) + " bytes");
            out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(written),
                       source.begin() + static_cast<std::ptrdiff_t>(written + count));
            break;
        case target_read:
            if (count > actions_end - pos)
                return fail(error, patch_fault::bps_action,
                            "The BPS patch's action at " + hex(action) + " reads past the end of its actions");
            out.insert(out.end(), p + pos, p + pos + count);
            pos += count;
            break;
        case source_copy:
        case target_copy: {
            std::uint64_t d = 0;
            if (!read_number(p, pos, actions_end, d, error))
                return false;
            const bool from_source = command == source_copy;
            std::size_t &relative = from_source ? source_offset : target_offset;
            // What the copy may read: the source, or the target written so
            // far (a copy may overlap what it writes, a byte at a time).
            const std::size_t limit = from_source ? source.size() : written;
            const std::uint64_t delta = d >> 1;
            const bool backwards = (d & 1) != 0;
            bool inside = backwards ? delta <= relative : delta < limit - relative;
            std::size_t at = 0;
            if (inside) {
                at = backwards ? relative - static_cast<std::size_t>(delta) : relative + static_cast<std::size_t>(delta);
                inside = from_source ? count <= limit - at : at < limit;
            }
            if (!inside)
                return fail(error, patch_fault::bps_action,
                            "The BPS patch's action at " + hex(action) +
                                (from_source ? " copies from outside its source"
                                             : " copies from outside the target written before it"));
            if (from_source) {
                out.insert(out.end(), source.begin() + static_cast<std::ptrdiff_t>(at),
                           source.begin() + static_cast<std::ptrdiff_t>(at + count));
            } else {
                // A byte at a time: the copy may read what it writes.
                for (std::size_t k = 0; k < count; ++k) {
                    unsigned char b = out[at + k];
                    out.push_back(b);
                }
            }
            relative = at + count;
            break;
        }
        }
    }
    if (out.size() != size)
        return fail(error, patch_fault::bps_target_short,
                    "The BPS patch's actions write " + dec(out.size()) + " of its target's " + dec(size) + " bytes");
    const std::uint32_t target_crc = crc32(out.data(), out.size());
    if (target_crc != le32(p + n - 8))
        return fail(error, patch_fault::bps_target_crc,
                    "The patched image's CRC32 is " + crc_text(target_crc) + ", not " + crc_text(le32(p + n - 8)) +
                        " as the patch records",
                    le32(p + n - 8), target_crc);
    target = std::move(out);
    error = {};
    return true;
}

bool apply_patch(std::span<const unsigned char> source, std::span<const unsigned char> patch,
                 std::vector<unsigned char> &target, patch_error &error) {
    switch (patch_kind_of(patch)) {
    case patch_kind::ips:
        return apply_ips(source, patch, target, error);
    case patch_kind::bps:
        return apply_bps(source, patch, target, error);
    case patch_kind::none:
        break;
    }
    target.clear();
    return fail(error, patch_fault::not_a_patch, "Not an IPS or BPS patch: it begins with neither \"PATCH\" nor \"BPS1\"");
}

}  // namespace framework
