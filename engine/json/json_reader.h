// Reading and checking the game's JSON files (the scene and its parts, the ad settings, and any
// settings file to come): one place that reads a file safely, parses it with limits, and words
// the common problems the same way everywhere.
//
// A file is read only when it is a regular file of at most kMaxFileBytes, so a pipe or a device
// named by mistake is refused at once. Parsing refuses, with the line and column: a syntax
// error, a number beyond the range of a double, nesting deeper than kMaxDepth (checked while
// parsing, before anything recursive sees the value), and a key written twice in one object.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace outpost::engine {

struct Problem {
  std::string file;
  std::string path;  // JSON pointer of the offending value, "" for the whole file
  std::string message;
  /// "FILE: PATH: MESSAGE"
  std::string ToString() const;
};

namespace json {

// Ordered, so problems come out in the order the designer wrote things.
using Json = nlohmann::ordered_json;

inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
/// Arrays and objects inside each other; the real scene goes 11 deep.
inline constexpr std::size_t kMaxDepth = 100;

/// The file's bytes, or nothing with `why` set to "no such file", "not a regular file",
/// "larger than 16 MB" or "the file cannot be read".
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string& why);

/// Parses JSON with comments. Null, with problems added under `file`, when the text is refused.
std::optional<Json> Parse(std::string_view text, const std::string& file,
                          std::vector<Problem>& problems);

/// One step of a JSON pointer: '~' and '/' escaped.
std::string PointerToken(std::string_view key);
/// "an object", "a number", ... for "expected X, got Y".
std::string Kind(const Json& value);
/// The text as a JSON string, quotes and escapes included.
std::string Quote(std::string_view text);
/// "expected WHAT, got KIND".
std::string Expected(std::string_view what, const Json& got);
/// What is wrong with `key` when it is not one of `known`, with a "did you mean" hint for a
/// likely typo; nothing when it is known.
std::optional<std::string> UnknownKey(std::string_view key,
                                      std::initializer_list<std::string_view> known);

/// Checks for a settings file whose places are plain JSON pointers.
class Checker {
 public:
  Checker(std::string file, std::vector<Problem>& problems)
      : file_(std::move(file)), problems_(problems) {}

  const std::string& file() const { return file_; }
  void Report(const std::string& pointer, std::string message);
  /// Reports "expected WHAT, got KIND" unless `ok`.
  bool Expect(const Json& value, const std::string& pointer, bool ok, std::string_view what);
  bool ExpectObject(const Json& value, const std::string& pointer) {
    return Expect(value, pointer, value.is_object(), "an object");
  }
  /// Reports every key of `object` that is not one of `known`.
  void CheckKeys(const Json& object, const std::string& pointer,
                 std::initializer_list<std::string_view> known);
  /// The member, or null when the object does not have it.
  static const Json* Member(const Json& object, std::string_view key);
  static std::string Into(const std::string& pointer, std::string_view key) {
    return pointer + '/' + PointerToken(key);
  }

 private:
  std::string file_;
  std::vector<Problem>& problems_;
};

}  // namespace json
}  // namespace outpost::engine
