/*
 * Checks the exact text the writer appends to a caller's string, from nesting and commas to
 * escapes and numbers. Calls chain on one writer, which puts in the commas itself, and a fresh
 * writer on an empty string starts without one.
 */
#include "apps/sim/json_writer.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

namespace outpost::sim {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(JsonWriterTest, CommasFollowTheNestingAndKeys) {
  std::string out;
  JsonWriter json(out);
  json.BeginObject();
  json.Key("a").BeginObject().EndObject();
  json.Key("b").BeginArray().EndArray();
  json.Key("c").BeginArray().Int(1).BeginArray().Null().Bool(false).EndArray().Int(2).EndArray();
  json.Key("d").BeginObject().Key("x").Int(-3).Key("y").BeginObject().Key("z").Bool(true);
  json.EndObject().EndObject();
  json.EndObject();
  EXPECT_EQ(out, R"({"a":{},"b":[],"c":[1,[null,false],2],"d":{"x":-3,"y":{"z":true}}})");
  EXPECT_TRUE(nlohmann::json::accept(out));
}

TEST(JsonWriterTest, TextsUseJsonEscapes) {
  std::string out;
  // The length of 18 keeps the text beyond the embedded NUL, and the space after \x7f stops the
  // hex escape from swallowing the d. DEL goes out as it is, since JSON requires escapes only
  // below 0x20. The second String call shows a comma separating top-level values too.
  JsonWriter(out).String(std::string("q\"b\\n\nr\rt\tc\x01\x1f\x7f d\0e", 18)).String("Вы");
  EXPECT_EQ(out, "\"q\\\"b\\\\n\\nr\\rt\\tc\\u0001\\u001f\x7f d\\u0000e\",\"Вы\"");
}

struct Number {
  float f;
  double time;
  const char* f_text;
  const char* time_text;
};

// Floats and times always read back as what they were, and always as non-integers.
TEST(JsonWriterTest, NumbersReadBackAndLookLikeFloats) {
  // Digits are the fewest that read back the same: 123456789 as a float is really 123456792, and
  // 123456790.0 is enough to find it again. Infinities and NaN become strings because JSON has no
  // numbers for them.
  const Number cases[] = {
      {5000, 5000, "5000.0", "5000.0"},
      {0.1f, 0.1, "0.1", "0.1"},
      {-0.0f, -0.0, "-0.0", "-0.0"},
      {1e20f, 1e20, "1e+20", "1e+20"},
      {1e-45f, 1e-300, "1e-45", "1e-300"},
      {123456789.0f, 1e15, "123456790.0", "1e+15"},
      {3.4028235e38f, 123456.789, "3.4028235e+38", "123456.789"},
      {kInf, 2.5, "\"Infinity\"", "2.5"},
      {-kInf, 1.0 / 3, "\"-Infinity\"", "0.3333333333333333"},
      {std::numeric_limits<float>::quiet_NaN(), 999999999999999.0, "\"NaN\"", "999999999999999.0"},
  };
  for (const Number& c : cases) {
    std::string f, t;
    JsonWriter(f).Float(c.f);
    JsonWriter(t).Time(c.time);
    EXPECT_EQ(f, c.f_text);
    EXPECT_EQ(t, c.time_text);
  }
}

}  // namespace
}  // namespace outpost::sim
