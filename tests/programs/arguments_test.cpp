// The reader of the engine's arguments: its numbers and its walk over a
// command's options.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "programs/nuvra-engine/arguments.h"
#include "common/layers.h"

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
  // Into an option's variable, which a refused text leaves alone.
  int v = 42;
  EXPECT_TRUE(readValue(number<int>("--v", v, 1, 6), "6"));
  EXPECT_EQ(v, 6);
  EXPECT_FALSE(readValue(number<int>("--v", v, 1, 6), "7"));
  EXPECT_FALSE(readValue(number<int>("--v", v), "x"));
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

// A small command's table, as both spellings read it.
struct Table {
  int count = 3;
  int skill[2] = {5, 5};
  double rate = 0.5;
  std::string name = "none";
  bool loud = false;
  int level = 0;
  int pair[2] = {0, 0};

  static bool ascending(const int* v) { return v[0] < v[1]; }
  std::vector<Option> options() {
    return {
        number<int>("--count", count, 1, 99, NumberLead::Lenient),
        number<int>("--skill", skill[0], 0, 9, NumberLead::Strict, &skill[1]),
        number<int>("--skill0", skill[0], 0, 9),
        number<double>("--rate", rate, 0.0, 1.0),
        text("--name", name),
        flag("--loud", loud),
        named("--level", level, {{"top", 10}}, 0, 9),
        list("--pair", pair, 2, ',', 0, 50, ascending),
    };
  }
};

ArgumentsRead readAll(Table& t, const EngineArgs& words, Spelling spelling, std::size_t positional = 0) {
  EngineArgs args = {"command"};
  args.insert(args.end(), words.begin(), words.end());
  return readArguments(args, 1, t.options(), spelling, positional);
}

TEST(EngineArguments, EachSpellingReadsItsOptionsInOrder) {
  Table t;
  ArgumentsRead read = readAll(t, {"--skill0", "2", "--count", " +7", "--loud", "--name", "x y", "--skill", "4",
                                   "--skill0", "1", "--level", "top", "--rate", "0.25"},
                               Spelling::Separate);
  EXPECT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(t.count, 7);
  EXPECT_EQ(t.skill[0], 1);  // --skill set both, the later --skill0 one again
  EXPECT_EQ(t.skill[1], 4);
  EXPECT_EQ(t.rate, 0.25);
  EXPECT_EQ(t.name, "x y");
  EXPECT_TRUE(t.loud);
  EXPECT_EQ(t.level, 10);
  EXPECT_TRUE(read.gave("--skill0") && read.gave("--level"));
  EXPECT_FALSE(read.gave("--pair"));

  Table j;
  read = readAll(j, {"ID", "--pair=3,40", "--name=a=b", "--level=7", "--loud"}, Spelling::Joined, 1);
  EXPECT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.positional, std::vector<std::string>{"ID"});
  EXPECT_EQ(j.pair[0], 3);
  EXPECT_EQ(j.pair[1], 40);
  EXPECT_EQ(j.name, "a=b");
  EXPECT_EQ(j.level, 7);
  EXPECT_TRUE(j.loud);
  // A valued option alone is given nothing.
  read = readAll(j, {"--name"}, Spelling::Joined);
  EXPECT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(j.name, "");
}

TEST(EngineArguments, TheFirstRefusalIsTheOneErrorLine) {
  const struct {
    EngineArgs words;
    Spelling spelling;
    const char* error;
  } cases[] = {
      {{"--count"}, Spelling::Separate, "--count needs a value"},
      {{"--loud", "--name"}, Spelling::Separate, "--name needs a value"},
      {{"--count", "0"}, Spelling::Separate, "--count takes a number from 1 to 99"},
      {{"--skill", "+3"}, Spelling::Separate, "--skill takes a number from 0 to 9"},
      {{"--rate", "1.5"}, Spelling::Separate, "bad value for --rate: 1.5"},
      {{"--level", "bottom"}, Spelling::Separate, "bad value for --level: bottom"},
      {{"--level", "10"}, Spelling::Separate, "bad value for --level: 10"},
      {{"--colour", "red"}, Spelling::Separate, "unknown option --colour"},
      {{"--count=3"}, Spelling::Separate, "unknown option --count=3"},
      {{"stray"}, Spelling::Separate, "unknown option stray"},
      {{"--count", "x", "--colour"}, Spelling::Separate, "--count takes a number from 1 to 99"},
      {{"--count"}, Spelling::Joined, "bad value in --count"},
      {{"--count=100"}, Spelling::Joined, "bad value in --count=100"},
      {{"--pair=3"}, Spelling::Joined, "bad value in --pair=3"},
      {{"--pair=3,4,5"}, Spelling::Joined, "bad value in --pair=3,4,5"},
      {{"--pair=3,51"}, Spelling::Joined, "bad value in --pair=3,51"},
      {{"--pair=4,3"}, Spelling::Joined, "bad value in --pair=4,3"},  // refused by its check
      {{"--pair=3;4"}, Spelling::Joined, "bad value in --pair=3;4"},
      {{"--loud=1"}, Spelling::Joined, "unknown option --loud=1"},
      {{"--colour=red"}, Spelling::Joined, "unknown option --colour=red"},
      {{"one", "two"}, Spelling::Joined, "bad value in two"},
  };
  for (const auto& c : cases) {
    Table t;
    const ArgumentsRead read = readAll(t, c.words, c.spelling, c.spelling == Spelling::Joined ? 1 : 0);
    EXPECT_EQ(read.error, c.error) << c.words.front();
    EXPECT_FALSE(read.ok());
    // A refused list leaves what it would have set.
    EXPECT_EQ(t.pair[0], 0);
    EXPECT_EQ(t.pair[1], 0);
  }
}

}  // namespace
