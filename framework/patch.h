// IPS and BPS patches: telling them apart, writing one from a source image
// and a target image, and applying one to a source image.
//
// IPS: "PATCH", records of a 3-byte big-endian offset, a 2-byte big-endian
// length and that many bytes (length 0: a run, a 2-byte count and one byte
// written count times), "EOF", and after it, for a target shorter than its
// source, the 3-byte size the result is cut to. No checksum.
//
// BPS: "BPS1", the source size, target size and metadata size as the
// format's variable-length numbers, the metadata, actions (SourceRead,
// TargetRead, SourceCopy, TargetCopy) up to the last 12 bytes, and the
// little-endian CRC32s (crc32.h) of the source, the target and the patch
// before those last four bytes.
//
// Every function here takes any bytes: a malformed patch is a failure with
// a plain reason, never a read outside the bytes given, and no patch makes
// an applier allocate more than max_patched_size bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace framework {

// The largest image that applying a patch may give, and the largest source
// an IPS patch is applied to: 16 MiB, four times the largest cartridge of
// these games (4 MiB), twice the most that any cartridge of the console
// maps (8 MiB), and the most that IPS's 3-byte offsets address. A patch
// whose target would be larger is refused before anything is allocated.
inline constexpr std::size_t max_patched_size = std::size_t{16} << 20;

enum class patch_kind {
    none,  // neither
    ips,   // begins with "PATCH"
    bps,   // begins with "BPS1"
};

// The kind of a patch by its first bytes (size of them at data).
patch_kind patch_kind_of(const unsigned char *data, std::size_t size);
inline patch_kind patch_kind_of(std::span<const unsigned char> data) {
    return patch_kind_of(data.data(), data.size());
}

// Why writing or applying a patch failed.
enum class patch_fault {
    none,
    not_a_patch,          // neither "PATCH" nor "BPS1" at the start
    // Writing an IPS patch:
    ips_offset_limit,     // a change lies at 16 MiB or beyond, past IPS's 3-byte offsets
    ips_size_limit,       // a shorter target of 16 MiB or more, whose size IPS cannot record
    // Applying:
    too_large,            // the patched image (or an IPS patch's source) would exceed max_patched_size
    cut_short,            // the patch ends inside a record, a number or its header
    ips_no_end,           // an IPS patch without its end marker "EOF"
    ips_after_end,        // bytes after "EOF" that are not a 3-byte size
    ips_size_beyond,      // the size after "EOF" is larger than the patched image
    bps_patch_crc,        // the patch's own CRC32 is not the one it records: it is damaged
    bps_source_crc,       // the patch was made for another image
    bps_source_size,      // the source's size is not the one the patch records
    bps_number,           // a number too large for any size or offset of a patch
    bps_action,           // an action that reads or copies outside its source, or writes past the target's end
    bps_target_short,     // the actions end before the target's size is written
    bps_target_crc,       // the patched image's CRC32 is not the one the patch records
};

// What went wrong: the fault, and a fixed English text of it with its
// numbers, a sentence without a final stop that the programs print as it
// is (for example after "<path>: "). Sizes are decimal numbers of bytes,
// offsets into an image or a patch hexadecimal with 0x, CRC32s eight
// upper-case hexadecimal digits. For bps_source_crc, bps_target_crc and
// bps_patch_crc, recorded is the CRC32 that the patch records and actual
// the one of the bytes at hand (the image's, the patched image's, the
// patch's).
struct patch_error {
    patch_fault fault = patch_fault::none;
    std::string message;
    std::uint32_t recorded = 0;
    std::uint32_t actual = 0;
};

// Writes the IPS patch that turns source into target (of any sizes) into
// patch and returns true; with an error (ips_offset_limit, ips_size_limit)
// returns false and leaves patch empty. Equal images give the 8 bytes
// "PATCHEOF". Bytes that differ become records of at most 65,535 bytes;
// equal stretches of up to five bytes between them are taken into a record
// where that is shorter than a record of its own; a run of one value
// becomes a run record where that is shorter (at least 9 bytes at either
// end of a record, 14 inside one). No record starts at 0x454F46, whose
// offset bytes read as "EOF": it starts one byte earlier. Every byte of a
// target longer than its source is written (an applier fills a gap with
// zeros, but no tool is bound to); for a target shorter than its source the
// patch ends with its size.
bool write_ips(std::span<const unsigned char> source, std::span<const unsigned char> target,
               std::vector<unsigned char> &patch, patch_error &error);

// The BPS patch that turns source into target (of any sizes), without
// metadata: SourceRead for equal stretches, TargetRead for bytes that
// differ (and for a target's bytes past its source's end), equal stretches
// of one or two bytes taken into the TargetRead around them, and a run of
// at least 12 bytes of one value as one byte read and a TargetCopy of the
// byte before (BPS's way of writing a run). Cannot fail; a target larger
// than max_patched_size gives a valid patch that apply_bps refuses.
std::vector<unsigned char> write_bps(std::span<const unsigned char> source, std::span<const unsigned char> target);

// Applies an IPS patch to source: target is replaced by the patched image
// and true returned, or false with error (target is then empty). The image
// starts as source; a record past its end extends it, a gap filled with
// zeros; a size after "EOF" cuts it (a size larger than the patched image
// is refused, as is anything after "EOF" but a 3-byte size). A record of
// length 0 is a run; a run of count 0 writes nothing.
bool apply_ips(std::span<const unsigned char> source, std::span<const unsigned char> patch,
               std::vector<unsigned char> &target, patch_error &error);

// Applies a BPS patch to source, as apply_ips. Checked in this order:
// "BPS1" and a length that holds a header and the checksums, the patch's
// own CRC32 (so that a damaged or cut patch says so rather than what the
// damage made of it), its three numbers and the metadata's length, the
// target size against max_patched_size, the source's CRC32 (a patch made
// for another image is refused with both CRC32s), the source's size, every
// action as it comes, that the actions wrote the whole target, and the
// target's CRC32. The metadata is skipped.
bool apply_bps(std::span<const unsigned char> source, std::span<const unsigned char> patch,
               std::vector<unsigned char> &target, patch_error &error);

// Applies a patch of either kind (by patch_kind_of); not_a_patch for
// anything else.
bool apply_patch(std::span<const unsigned char> source, std::span<const unsigned char> patch,
                 std::vector<unsigned char> &target, patch_error &error);

}  // namespace framework
