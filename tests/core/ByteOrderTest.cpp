/*
 * Checks the little-endian loads of 16-bit, unsigned, signed and float values against one byte
 * array, then checks that the stores write the same value back in little-endian and big-endian
 * order.
 */
#include "core/ByteOrder.h"

#include <gtest/gtest.h>

namespace kzm {
namespace {

TEST(ByteOrder, LoadsAndStoresEachWay)
{
    const std::uint8_t bytes[4] = {0x78, 0x56, 0x34, 0x92};
    // Only the first two bytes are read: 0x78 is the low byte and 0x56 the high byte, which gives
    // 0x5678.
    EXPECT_EQ(LoadLittle16(bytes), 0x5678);
    EXPECT_EQ(LoadLittle32(bytes), 0x92345678u);
    EXPECT_EQ(LoadLittleInt32(bytes), static_cast<std::int32_t>(0x92345678u));  // the top bit is the sign
    // 0x3F800000 is 1.0f in IEEE 754 single precision, stored low byte first.
    const std::uint8_t one[4] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(LoadLittleFloat32(one), 1.0f);

    std::uint8_t out[4] = {};
    StoreLittle32(out, 0x92345678u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(bytes, bytes + 4));
    StoreBig32(out, 0x92345678u);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{0x92, 0x34, 0x56, 0x78}));
}

}  // namespace
}  // namespace kzm
