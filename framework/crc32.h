// CRC-32 as zlib, PNG and the patch formats compute it: the polynomial
// 0xEDB88320 (0x04C11DB7 reflected), register preset to all ones, the
// result inverted. The check value of the nine bytes "123456789" is
// 0xCBF43926.
#pragma once

#include <cstddef>
#include <cstdint>

namespace framework {

// The CRC-32 of the bytes given so far and then `size` bytes from `data`:
// crc32(data, size) of a whole block, and in pieces
// crc32(b, nb, crc32(a, na)) is the CRC-32 of a followed by b. `crc` is 0
// before the first byte. `data` may be null when `size` is 0.
std::uint32_t crc32(const void *data, std::size_t size, std::uint32_t crc = 0);

}  // namespace framework
