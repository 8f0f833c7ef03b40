// The facts an image gives of itself: the internal header that the title
// search found, and its checksum against the cartridge contents, as
// cartridges sum them (a size that is not a power of two repeats its
// last part).
#include "framework/image_facts.h"
#include "framework/rom_image.h"
#include "support.h"
#include "tools/romgen/game6.h"

#include <gtest/gtest.h>
#include <vector>

using namespace testing_support;

namespace {

std::uint64_t sum_of(void *context, std::int64_t offset, std::int64_t n) {
    const auto &data = *static_cast<const std::vector<unsigned char> *>(context);
    std::uint64_t sum = 0;
    for (std::int64_t i = offset; i < offset + n; ++i)
        sum += data[static_cast<std::size_t>(i)];
    return sum;
}

std::uint32_t checksum(std::vector<unsigned char> data) {
    return framework::cartridge_checksum(static_cast<std::int64_t>(data.size()), sum_of, &data);
}

framework::image_facts facts_of(const romgen::bytes &image, const char *title = "VELMORANTIS6         ") {
    scratch dir;
    write_image(dir / "rom.smc", image);
    EXPECT_TRUE(framework::rom_open((dir / "rom.smc").c_str(), title));
    framework::image_facts f = framework::read_image_facts();
    framework::rom_close();
    return f;
}

}  // namespace

// Sizes that are powers of two are plain sums; the rest of another size is
// counted as often as it takes to fill the power-of-two part before it,
// itself summed by the same rule.
TEST(Checksum, PartsAfterThePowerOfTwoAreRepeated) {
    EXPECT_EQ(checksum({}), 0u);
    EXPECT_EQ(checksum({7}), 7u);
    EXPECT_EQ(checksum({1, 2, 3, 4}), 10u);
    EXPECT_EQ(checksum({1, 2, 3}), 1u + 2u + 2u * 3u);                    // 2 + 1 counted twice
    EXPECT_EQ(checksum({1, 1, 1, 1, 2, 2, 5}), 4u + 2u + 2u + 2u * 5u);   // 4 + (2 + 1 twice)
    EXPECT_EQ(checksum({1, 1, 1, 1, 1, 1, 1, 1, 9}), 8u + 8u * 9u);       // 8 + 1 eight times
    // 1.25 MiB: the last 256 KiB four times; 1.5 MiB: the last 512 KiB
    // twice. The sum is 16 bits.
    std::vector<unsigned char> image(0x140000, 0);
    image[0] = 0x10;
    image[0x100000] = 0x01;
    image[0x13FFFF] = 0x02;
    EXPECT_EQ(checksum(image), 0x10u + 4u * 3u);
    image.resize(0x180000, 0);
    image[0x17FFFF] = 0x40;
    EXPECT_EQ(checksum(image), 0x10u + 2u * (0x03u + 0x40u));
    std::vector<unsigned char> full(0x20000, 0xFF);
    EXPECT_EQ(checksum(full), (0x20000u * 0xFFu) & 0xFFFFu);
}

// A demo image reads as unmodified; one changed byte, a wrong complement
// or a copier header in front tell their story.
TEST(ImageFacts, HeaderAndChecksumOfAnImage) {
    romgen::bytes rom = romgen::game6::demo_image(romgen::header_at::ffc0);
    unsigned sum = 0;
    for (unsigned char b : rom)
        sum += b;
    sum &= 0xFFFF;
    framework::image_facts f = facts_of(rom);
    EXPECT_EQ(f.image_size, 0x400000);
    EXPECT_STREQ(f.title, "VELMORANTIS6");
    EXPECT_EQ(f.header_offset, 0xFFC0);
    EXPECT_EQ(f.copier_header, 0);
    EXPECT_EQ(f.map_mode, 0x31);
    EXPECT_EQ(f.rom_size_declared, 0x400000);
    EXPECT_EQ(f.checksum, rom[0xFFDE] | rom[0xFFDF] << 8);
    EXPECT_EQ(f.complement, rom[0xFFDC] | rom[0xFFDD] << 8);
    EXPECT_EQ(f.checksum_computed, sum);
    EXPECT_EQ(f.checksum, sum);
    EXPECT_EQ(f.checksum_ok, 1);

    romgen::bytes changed = rom;
    changed[0x20154] ^= 0x01;
    f = facts_of(changed);
    EXPECT_EQ(f.checksum_computed, (sum - rom[0x20154] + changed[0x20154]) & 0xFFFF);
    EXPECT_EQ(f.checksum_ok, 0);

    romgen::bytes complement = rom;
    complement[0xFFDC] ^= 0x01;
    complement[0xFFDE] ^= 0x01;  // the sum stays as it was when both change so
    f = facts_of(complement);
    EXPECT_EQ(f.checksum_ok, 0);

    f = facts_of(romgen::with_copier_header(rom, 512));
    EXPECT_EQ(f.image_size, 0x400000 + 512);
    EXPECT_EQ(f.header_offset, 0xFFC0 + 512);
    EXPECT_EQ(f.copier_header, 512);
    EXPECT_EQ(f.checksum_computed, sum);
    EXPECT_EQ(f.checksum_ok, 1);
}

// The checksum is the sum of the cartridge contents alone: a copier
// header of any length (here of 0xA5 bytes) is left out, and the first
// byte of the contents counts; the stored checksum matches only with its
// complement (here the complement's two bytes changed so that the sum
// stays the same, or one bit added to it and taken off elsewhere).
TEST(ImageFacts, TheChecksumSumsTheContentsAfterTheCopierHeader) {
    romgen::bytes rom = romgen::game6::demo_image(romgen::header_at::ffc0);
    rom[0] = 0x5A;
    unsigned sum = 0;
    for (unsigned char b : rom)
        sum += b;
    sum &= 0xFFFF;
    rom[0xFFDE] = static_cast<unsigned char>(sum);
    rom[0xFFDF] = static_cast<unsigned char>(sum >> 8);
    rom[0xFFDC] = static_cast<unsigned char>(~sum);
    rom[0xFFDD] = static_cast<unsigned char>(~sum >> 8);
    // Setting the checksum bytes changed the sum: found again, as a cartridge would be.
    unsigned stored = sum;
    sum = 0;
    for (unsigned char b : rom)
        sum += b;
    sum &= 0xFFFF;
    ASSERT_EQ(sum, stored) << "a checksum and its complement add up to the same bytes' sum";
    for (std::size_t copier : {std::size_t{0}, std::size_t{512}, std::size_t{3}}) {
        SCOPED_TRACE(copier);
        romgen::bytes image(copier, 0xA5);
        image.insert(image.end(), rom.begin(), rom.end());
        framework::image_facts f = facts_of(image);
        EXPECT_EQ(f.copier_header, static_cast<std::int64_t>(copier));
        EXPECT_EQ(f.checksum_computed, sum);
        EXPECT_EQ(f.checksum_ok, 1);
    }
    // The complement's bytes changed by one each way: the sum and the
    // checksum stay, the complement no longer matches.
    romgen::bytes complement = rom;
    ASSERT_TRUE(complement[0xFFDC] < 0xFF && complement[0xFFDD] > 0x00);
    ++complement[0xFFDC];
    --complement[0xFFDD];
    framework::image_facts f = facts_of(complement);
    EXPECT_EQ(f.checksum_computed, sum);
    EXPECT_EQ(f.checksum, sum);
    EXPECT_EQ(f.checksum_ok, 0);
    // A complement with every bit of the right one and one more (the
    // checksum's lowest set bit), the sum kept by taking as much off the
    // first byte: it still does not match.
    romgen::bytes more = rom;
    const unsigned bit = sum & (0u - sum) & 0xFFu;
    ASSERT_TRUE(bit != 0 && (more[0xFFDC] & bit) == 0 && more[0] >= bit);
    more[0xFFDC] = static_cast<unsigned char>(more[0xFFDC] | bit);
    more[0] = static_cast<unsigned char>(more[0] - bit);
    f = facts_of(more);
    EXPECT_EQ(f.checksum_computed, sum);
    EXPECT_EQ(f.checksum, sum);
    EXPECT_EQ(f.complement, static_cast<std::int64_t>((~sum & 0xFFFFu) | bit));
    EXPECT_EQ(f.checksum_ok, 0);
}

// Without a title nothing of a header is known, and the whole file counts
// as the contents.
TEST(ImageFacts, NoTitleNoHeader) {
    romgen::bytes rom(0x3000, 0x01);
    framework::image_facts f = facts_of(rom);
    EXPECT_STREQ(f.title, "");
    EXPECT_EQ(f.header_offset, framework::absent);
    EXPECT_EQ(f.copier_header, 0);
    EXPECT_EQ(f.map_mode, framework::absent);
    EXPECT_EQ(f.rom_size_declared, framework::absent);
    EXPECT_EQ(f.checksum, framework::absent);
    EXPECT_EQ(f.complement, framework::absent);
    EXPECT_EQ(f.checksum_computed, 0x2000 + 2 * 0x1000);
    EXPECT_EQ(f.checksum_ok, 0);
}

// The size byte says 1 KiB shifted left by it, as long as that is a number.
TEST(ImageFacts, DeclaredSize) {
    romgen::bytes rom = romgen::game6::blank_image();
    rom[0xFFC0 + 23] = 0x0C;
    EXPECT_EQ(facts_of(rom).rom_size_declared, 0x400000);
    rom[0xFFC0 + 23] = 52;
    EXPECT_EQ(facts_of(rom).rom_size_declared, std::int64_t{1} << 62);
    rom[0xFFC0 + 23] = 53;
    EXPECT_EQ(facts_of(rom).rom_size_declared, framework::absent);
}

// The first title of several: whichever occurs first in the image, the
// same place that the search for that title alone finds; none, or an image
// that cannot be opened, is said.
TEST(RomOpenFirst, TheTitleFoundFirstWins) {
    const char *const titles[] = {"VELMORANTIS6         ", "VELMORANTIS5         ", "OTHER"};
    scratch dir;
    romgen::bytes rom(0x20000, 0);
    romgen::put_title(rom, "VELMORANTIS", romgen::header_at::x7fc0);  // a prefix alone is no title
    romgen::put_title(rom, "VELMORANTIS5", romgen::header_at::ffc0);
    romgen::put(rom, 0x12000, romgen::bytes{'V', 'E', 'L', 'M', 'O', 'R', 'A', 'N', 'T', 'I', 'S', '6'});
    write_image(dir / "rom.smc", rom);
    std::int64_t at = 0;
    ASSERT_EQ(framework::rom_open_first((dir / "rom.smc").c_str(), titles, 2), 1);
    ASSERT_NE(framework::rom_header(&at), nullptr);
    EXPECT_EQ(at, 0xFFC0);
    EXPECT_EQ(framework::rom_base(), 0);
    framework::rom_close();
    // Titles without a common beginning are searched for one by one.
    ASSERT_EQ(framework::rom_open_first((dir / "rom.smc").c_str(), titles + 1, 2), 0);
    framework::rom_close();
    ASSERT_EQ(framework::rom_open_first((dir / "rom.smc").c_str(), titles + 2, 1), -1);
    EXPECT_EQ(framework::rom_header(&at), nullptr);
    framework::rom_close();
    EXPECT_EQ(framework::rom_open_first((dir / "missing.smc").c_str(), titles, 2), -2);
}
