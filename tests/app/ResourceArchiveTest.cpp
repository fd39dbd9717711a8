/*
 * Checks that DecimalText turns the number 192 into the text "192".
 */
#include "app/ResourceArchive.h"
#include <gtest/gtest.h>
TEST(archive, decimal_text) { EXPECT_EQ(DecimalText(192), "192"); }
