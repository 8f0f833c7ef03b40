// An IPS and BPS applier of the tests' own, written from the formats'
// public description (/work/shared/formats/ips-bps.md has it) and sharing
// no code with framework/patch.cpp or framework/crc32.cpp, so that a patch
// the programs write is checked by a reading that does not repeat their
// mistakes. It throws std::runtime_error on any patch it cannot apply.
//
//     patch_reference::bytes target = patch_reference::apply(source, patch);
//     patch_reference::bps_footer f = patch_reference::footer(patch);  // the three CRC32s
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace patch_reference {

using bytes = std::vector<unsigned char>;

// CRC-32 bit by bit: polynomial 0xEDB88320 (reflected), preset and final
// inversion.
inline std::uint32_t crc32(const unsigned char *data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}
inline std::uint32_t crc32(const bytes &b) { return crc32(b.data(), b.size()); }

// Reads a patch front to back, refusing to go past its end.
class cursor {
  public:
    cursor(const bytes &data, std::size_t end) : data_(data), end_(end) {}
    bool at_end() const { return pos_ >= end_; }
    std::size_t left() const { return end_ - pos_; }
    unsigned char byte() {
        if (pos_ >= end_)
            throw std::runtime_error("read past the end");
        return data_[pos_++];
    }
    unsigned long big_endian(int count) {
        unsigned long v = 0;
        while (count-- > 0)
            v = (v << 8) | byte();
        return v;
    }
    // The BPS number: value = 0, shift = 1; per byte x, value += (x & 0x7F)
    // * shift, stop on the high bit, else shift <<= 7 and value += shift.
    unsigned long long number() {
        unsigned long long value = 0;
        unsigned long long shift = 1;
        for (int count = 0;; ++count) {
            if (count > 9)
                throw std::runtime_error("number too long");
            unsigned char x = byte();
            value += (x & 0x7Fu) * shift;
            if (x & 0x80u)
                return value;
            shift <<= 7;
            value += shift;
        }
    }

  private:
    const bytes &data_;
    std::size_t end_;
    std::size_t pos_ = 0;
};

inline bool starts_with(const bytes &b, const std::string &magic) {
    return b.size() >= magic.size() && std::string(b.begin(), b.begin() + static_cast<long>(magic.size())) == magic;
}

inline bytes apply_ips(const bytes &source, const bytes &patch) {
    if (!starts_with(patch, "PATCH"))
        throw std::runtime_error("no PATCH");
    cursor in(patch, patch.size());
    for (int i = 0; i < 5; ++i)
        in.byte();
    bytes out = source;
    for (;;) {
        unsigned long offset = in.big_endian(3);
        if (offset == 0x454F46)  // "EOF"
            break;
        unsigned long length = in.big_endian(2);
        unsigned long count = length;
        int value = -1;
        if (length == 0) {
            count = in.big_endian(2);
            value = in.byte();
        }
        if (out.size() < offset + count)
            out.resize(offset + count, 0);
        for (unsigned long k = 0; k < count; ++k)
            out[offset + k] = value >= 0 ? static_cast<unsigned char>(value) : in.byte();
    }
    if (in.left() == 3) {
        unsigned long size = in.big_endian(3);
        if (size > out.size())
            throw std::runtime_error("size after EOF beyond the image");
        out.resize(size);
    } else if (!in.at_end()) {
        throw std::runtime_error("bytes after EOF");
    }
    return out;
}

struct bps_footer {
    std::uint32_t source_crc, target_crc, patch_crc;
};

inline std::uint32_t little_endian32(const bytes &b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

inline bps_footer footer(const bytes &patch) {
    if (patch.size() < 12)
        throw std::runtime_error("no footer");
    std::size_t f = patch.size() - 12;
    return {little_endian32(patch, f), little_endian32(patch, f + 4), little_endian32(patch, f + 8)};
}

// Applies a BPS patch, checking its three CRC32s: the source's before the
// actions, the target's and the patch's after.
inline bytes apply_bps(const bytes &source, const bytes &patch) {
    if (!starts_with(patch, "BPS1"))
        throw std::runtime_error("no BPS1");
    bps_footer crcs = footer(patch);
    cursor in(patch, patch.size() - 12);
    for (int i = 0; i < 4; ++i)
        in.byte();
    unsigned long long source_size = in.number();
    unsigned long long target_size = in.number();
    unsigned long long metadata_size = in.number();
    if (source_size != source.size())
        throw std::runtime_error("source size");
    if (crc32(source) != crcs.source_crc)
        throw std::runtime_error("source CRC32");
    if (target_size > (64u << 20))
        throw std::runtime_error("target too large for a test");
    for (unsigned long long i = 0; i < metadata_size; ++i)
        in.byte();
    bytes out(static_cast<std::size_t>(target_size));
    std::size_t output_offset = 0;
    long long source_relative = 0;
    long long target_relative = 0;
    while (!in.at_end()) {
        unsigned long long n = in.number();
        unsigned long long command = n & 3;
        unsigned long long length = (n >> 2) + 1;
        if (output_offset + length > out.size())
            throw std::runtime_error("writes past the target");
        if (command == 0) {  // SourceRead
            for (unsigned long long k = 0; k < length; ++k, ++output_offset)
                out[output_offset] = source.at(output_offset);
        } else if (command == 1) {  // TargetRead
            for (unsigned long long k = 0; k < length; ++k)
                out[output_offset++] = in.byte();
        } else {
            unsigned long long d = in.number();
            long long move = static_cast<long long>(d >> 1) * ((d & 1) ? -1 : 1);
            if (command == 2) {  // SourceCopy
                source_relative += move;
                for (unsigned long long k = 0; k < length; ++k) {
                    if (source_relative < 0 || static_cast<std::size_t>(source_relative) >= source.size())
                        throw std::runtime_error("SourceCopy outside the source");
                    out[output_offset++] = source[static_cast<std::size_t>(source_relative++)];
                }
            } else {  // TargetCopy, a byte at a time
                target_relative += move;
                for (unsigned long long k = 0; k < length; ++k) {
                    if (target_relative < 0 || static_cast<std::size_t>(target_relative) >= output_offset)
                        throw std::runtime_error("TargetCopy outside what is written");
                    out[output_offset++] = out[static_cast<std::size_t>(target_relative++)];
                }
            }
        }
    }
    if (output_offset != out.size())
        throw std::runtime_error("target not written whole");
    if (crc32(out) != crcs.target_crc)
        throw std::runtime_error("target CRC32");
    if (crc32(patch.data(), patch.size() - 4) != crcs.patch_crc)
        throw std::runtime_error("patch CRC32");
    return out;
}

inline bytes apply(const bytes &source, const bytes &patch) {
    if (starts_with(patch, "PATCH"))
        return apply_ips(source, patch);
    if (starts_with(patch, "BPS1"))
        return apply_bps(source, patch);
    throw std::runtime_error("not a patch");
}

}  // namespace patch_reference
