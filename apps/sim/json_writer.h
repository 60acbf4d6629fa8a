// A small streaming JSON writer for the runner's dump: it keeps the commas and the escapes, and
// prints numbers the way the dump promises (floats and times always read back as what they were).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace outpost::sim {

class JsonWriter {
 public:
  /// Appends to `out`, which the caller owns (and may reserve).
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  /// The name of the next value in an object.
  JsonWriter& Key(std::string_view name);

  /// JSON escapes: \" \\ \n \r \t and \u00XX for the other control characters.
  JsonWriter& String(std::string_view text);
  JsonWriter& Int(std::int64_t value);
  /// The shortest text that reads back to the same float, always with a '.' or an exponent
  /// (5000.0); NaN and infinities have no JSON number and print as "NaN", "Infinity", "-Infinity".
  JsonWriter& Float(float value);
  /// A game time: the shortest text that reads back to the same double, with a '.' or an exponent.
  JsonWriter& Time(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

 private:
  // Before a value: the comma, unless it is the first in its container or follows its key.
  void Separate();
  JsonWriter& Open(char bracket);
  JsonWriter& Close(char bracket);

  std::string& out_;
  // Bit d: the container open at depth d already holds a value. The dump nests four deep.
  std::uint64_t filled_ = 0;
  unsigned depth_ = 0;
  bool after_key_ = false;
};

}  // namespace outpost::sim
