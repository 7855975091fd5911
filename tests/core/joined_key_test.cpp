/*
 * Checks that a key joined from text parts and an optional number reads as one string, whether
 * short or too long for its buffer, and that copies keep their own text.
 */
#include "core/joined_key.h"

#include <gtest/gtest.h>

#include <string>

namespace tt {
namespace {

TEST(JoinedKey, joins_its_parts_and_a_number_without_separators) {
    EXPECT_EQ(JoinedKey({"Plot", "houseBuilt"}, 0).view(), "PlothouseBuilt0");
    EXPECT_EQ(JoinedKey({"Sofa", "", "isBuilt"}).view(), "SofaisBuilt");
    EXPECT_EQ(JoinedKey({"A"}, -12).view(), "A-12");
}

TEST(JoinedKey, a_key_longer_than_its_buffer_and_copies_of_either_kind_read_whole) {
    const std::string longName(300, 'n');
    const JoinedKey longKey({longName, "Rent Price"}, 7);
    EXPECT_EQ(longKey.view(), longName + "Rent Price7");
    const JoinedKey shortKey({"Block1Storey1", "Floor Count"}, 3);
    JoinedKey copy = shortKey;  // its own buffer, not the original's
    EXPECT_EQ(copy.view(), "Block1Storey1Floor Count3");
    EXPECT_NE(copy.view().data(), shortKey.view().data());
    // Assigns long over short and then short over long, so the copy has to switch its storage in
    // both directions.
    copy = longKey;
    EXPECT_EQ(copy.view(), longKey.view());
    copy = shortKey;
    EXPECT_EQ(copy.view(), "Block1Storey1Floor Count3");
}

}  // namespace
}  // namespace tt
