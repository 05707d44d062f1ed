// The reader of every number in the engine's arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "programs/nuvra-engine/numbers.h"

namespace {

TEST(EngineNumbers, WholeArgumentsInRangeOnly) {
  struct Case {
    const char* text;
    std::optional<long long> strict;   // as the position, play, train and snapshot commands read it
    std::optional<long long> lenient;  // as autoplay reads it
  };
  const Case cases[] = {
      {"5", 5, 5},
      {"-3", -3, -3},
      {"007", 7, 7},
      {"-0", 0, 0},
      {"+5", std::nullopt, 5},
      {" \t5", std::nullopt, 5},
      {" -5", std::nullopt, -5},
      {"+-5", std::nullopt, std::nullopt},
      {"+ 5", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {" ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-", std::nullopt, std::nullopt},
      {"5 ", std::nullopt, std::nullopt},
      {"10abc", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {"1001", std::nullopt, std::nullopt},    // above the range
      {"-1001", std::nullopt, std::nullopt},   // below it
      {"99999999999999999999", std::nullopt, std::nullopt},  // beyond the type
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readNumber<long long>(c.text, -1000, 1000), c.strict) << '"' << c.text << '"';
    EXPECT_EQ(readNumber<long long>(c.text, -1000, 1000, NumberLead::Lenient), c.lenient) << '"' << c.text << '"';
  }
  // Into a variable, which a refused text leaves alone.
  int v = 42;
  EXPECT_TRUE(readNumber(std::string("6"), v, 1, 6));
  EXPECT_EQ(v, 6);
  EXPECT_FALSE(readNumber(std::string("7"), v, 1, 6));
  EXPECT_FALSE(readNumber(std::string("x"), v));
  EXPECT_EQ(v, 6);
}

TEST(EngineNumbers, TypesBoundTheirValues) {
  EXPECT_EQ(readNumber<std::uint64_t>("18446744073709551615"), UINT64_MAX);
  EXPECT_EQ(readNumber<std::uint64_t>("-1"), std::nullopt);
  EXPECT_EQ(readNumber<int>("2147483648"), std::nullopt);
  EXPECT_EQ(readNumber<double>("0.25"), 0.25);
  EXPECT_EQ(readNumber<double>("-1e-3"), -1e-3);
  for (const char* bad : {"nan", "inf", "-inf", "1e999", ".", "1.5x", "+1"})
    EXPECT_EQ(readNumber<double>(bad), std::nullopt) << bad;
}

}  // namespace
