/*
 * Checks fixed-capacity strings at their limits: text that does not fit is cut rather than
 * refused, comparison ends at the length, and a stored length beyond the capacity is clamped on
 * reading.
 */
#include "platform/counted_string.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shared/flaglist/flag_record.h"

TEST(CountedString, AssignCutsAtCapacityAndAppendStopsThere) {
  CountedString<4> port;
  port.Assign("COM");
  port.Append("10");
  EXPECT_EQ(port.View(), "COM1");
  port.Append('X');
  EXPECT_EQ(port.Length(), 4);

  CountedString<40> packet;
  // 38 characters leave two places of 40, so only ".Q" of the four appended goes in.
  packet.Assign(std::string(38, 'P'));
  packet.Append(".QWK");
  EXPECT_EQ(packet.View(), std::string(38, 'P') + ".Q");
}

TEST(CountedString, EqualityIsByLengthAndBytesOnly) {
  CountedString<30> a, b;
  std::memset(a.chars, 'x', sizeof a.chars);
  std::memset(b.chars, 'y', sizeof b.chars);
  a.Assign("JOHN");
  b.Assign("JOHN");
  EXPECT_TRUE(a == b);  // bytes past the length do not count
  b.Assign("JOHN ");
  EXPECT_FALSE(a == b);
  b.Assign("john");
  EXPECT_FALSE(a == b);
  CountedString<40> wider;
  wider.Assign("JOHN");
  EXPECT_TRUE(a == wider);
}

TEST(CountedString, LengthAboveCapacityReadsAsCapacity) {
  FlagRecord record{};
  // Written straight to the field, past any cut in Assign, so the clamp to 30 has to come from the
  // readers.
  record.UserName.length = 200;
  EXPECT_EQ(record.UserName.Length(), 30);
  EXPECT_EQ(record.UserName.View().size(), 30u);
}

TEST(CountedString, UpperCaseTouchesOnlyAtoZ) {
  CountedString<40> name;
  // '{' directly follows 'z' in ASCII, so it catches a range one too wide.
  name.Assign("john doe-9 \x82z{");
  name.UpperCase();
  EXPECT_EQ(name.View(), "JOHN DOE-9 \x82Z{");
}
