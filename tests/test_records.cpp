// Bit fields of packed records and the reading of terminated code strings.
#include "framework/bits.h"
#include "framework/rom_image.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace testing_support;

TEST(BitField, FieldsOfALittleEndianBitString) {
    const unsigned char b[6] = {0x0A, 0x50, 0x00, 0x0F, 0x80, 0x01};
    EXPECT_EQ(framework::bit_field(b, 0, 10), 10);
    EXPECT_EQ(framework::bit_field(b, 10, 10), 20);
    EXPECT_EQ(framework::bit_field(b, 20, 10), 240);
    EXPECT_EQ(framework::bit_field(b, 30, 10), 0x200);
    EXPECT_EQ(framework::bit_field(b, 39, 2), 3);
    EXPECT_EQ(framework::bit_field(b, 0, 1), 0);
    EXPECT_EQ(framework::bit_field(b, 1, 1), 1);
    const unsigned char ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(framework::bit_field(ones, 7, 24), 0xFFFFFF);
    EXPECT_EQ(framework::le16(b + 3), 0x800F);
    EXPECT_EQ(framework::le24(b + 3), 0x01800F);
}

// The field's last byte is the last one read: a field that ends on a byte
// boundary does not touch the byte after it (the sanitizer build sees it).
TEST(BitField, ReadsOnlyTheBytesOfTheField) {
    auto *one = new unsigned char[1]{0xA5};
    EXPECT_EQ(framework::bit_field(one, 0, 8), 0xA5);
    EXPECT_EQ(framework::bit_field(one, 7, 1), 1);
    delete[] one;
    auto *two = new unsigned char[2]{0x00, 0x80};
    EXPECT_EQ(framework::bit_field(two, 7, 9), 0x100);
    delete[] two;
}

TEST(RomStreamString, KeepsAtMostMaxCodesAndSkipsToTheTerminator) {
    scratch dir;
    romgen::bytes image = {1, 2, 3, 0xAC, 0xAC, 4, 5, 6, 7, 8, 0xAC, 9, 0xAC};
    write_image(dir / "img", image);
    ASSERT_TRUE(framework::rom_open((dir / "img").c_str(), "VELMORANTIS3         "));
    framework::rom_stream s;
    framework::rom_stream_start(s, 0, 0x400000);
    unsigned char codes[3] = {};
    EXPECT_EQ(framework::rom_stream_string(s, 0xAC, codes, 3), 3u);
    EXPECT_EQ(codes[2], 3);
    EXPECT_EQ(framework::rom_stream_string(s, 0xAC, codes, 3), 0u);
    EXPECT_EQ(framework::rom_stream_string(s, 0xAC, codes, 3), 3u);
    EXPECT_EQ(codes[0], 4);
    EXPECT_EQ(codes[2], 6);
    EXPECT_EQ(framework::rom_stream_string(s, 0xAC, codes, 3), 1u);
    EXPECT_EQ(codes[0], 9);
    framework::rom_close();
}
