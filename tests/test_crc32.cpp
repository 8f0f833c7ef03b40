// CRC-32 against its check values and against the bit-by-bit reference of
// patch_reference.h, whole and in pieces.
#include "framework/crc32.h"
#include "patch_reference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(Crc32, CheckValues) {
    struct {
        std::string data;
        std::uint32_t crc;
    } cases[] = {
        {"123456789", 0xCBF43926u},
        {"", 0u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(32, '\0'), 0x190A55ADu},
        {std::string(32, '\xFF'), 0xFF6CAB0Bu},
    };
    for (const auto &c : cases)
        EXPECT_EQ(framework::crc32(c.data.data(), c.data.size()), c.crc) << c.data;
    EXPECT_EQ(framework::crc32(nullptr, 0), 0u);
}

TEST(Crc32, EveryLengthAndAlignmentAsTheBitwiseReference) {
    std::mt19937 rng(5);
    std::vector<unsigned char> data(4096 + 64);
    for (auto &x : data)
        x = static_cast<unsigned char>(rng());
    for (std::size_t offset = 0; offset < 16; ++offset)
        for (std::size_t length = 0; length <= 80; ++length)
            EXPECT_EQ(framework::crc32(data.data() + offset, length), patch_reference::crc32(data.data() + offset, length))
                << offset << "+" << length;
    EXPECT_EQ(framework::crc32(data.data(), data.size()), patch_reference::crc32(data.data(), data.size()));
}

TEST(Crc32, InPiecesAsWhole) {
    std::mt19937 rng(6);
    std::vector<unsigned char> data(3000);
    for (auto &x : data)
        x = static_cast<unsigned char>(rng());
    const std::uint32_t whole = framework::crc32(data.data(), data.size());
    for (std::size_t cut = 0; cut <= data.size(); ++cut) {
        std::uint32_t first = framework::crc32(data.data(), cut);
        ASSERT_EQ(framework::crc32(data.data() + cut, data.size() - cut, first), whole) << cut;
    }
    // Many small pieces of uneven sizes.
    std::uint32_t crc = 0;
    for (std::size_t at = 0, step = 1; at < data.size(); at += step, step = step % 37 + 1)
        crc = framework::crc32(data.data() + at, std::min(step, data.size() - at), crc);
    EXPECT_EQ(crc, whole);
}
