#include "engine/json/json_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>

namespace outpost::engine {

std::string Problem::ToString() const {
  if (path.empty()) return file + ": " + message;
  return file + ": " + path + ": " + message;
}

namespace json {

namespace {

// --- reading the file ---------------------------------------------------------------------

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// --- parsing ------------------------------------------------------------------------------

/// Walks the text for the parser and remembers how far it has read, so that a key's place can
/// be found when the parser hands the key over (it reads nothing past the closing quote).
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    *furthest_ = ++at_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** furthest_;
};

/// Line and column (both from 1, the column in bytes) of offsets into one text.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  std::string At(std::size_t offset) {
    if (starts_.empty()) {
      starts_.push_back(0);
      for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '\n') starts_.push_back(i + 1);
      }
    }
    const auto line = std::upper_bound(starts_.begin(), starts_.end(), offset) - 1;
    return "line " + std::to_string(line - starts_.begin() + 1) + ", column " +
           std::to_string(offset - *line + 1);
  }

 private:
  std::string_view text_;
  std::vector<std::size_t> starts_;
};

/// Builds the value from the parser's events, refusing too deep a nesting before it is built and
/// noting every key written twice.
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  Builder(std::string_view text, const std::string& file, std::vector<Problem>& problems)
      : text_(text), lines_(text), file_(file), problems_(problems), furthest_(text.data()) {}

  CountingIterator begin() { return {text_.data(), &furthest_}; }
  CountingIterator end() { return {text_.data() + text_.size(), &furthest_}; }
  Json& root() { return root_; }
  bool refused() const { return refused_; }

  bool null() { return Add(nullptr); }
  bool boolean(bool b) { return Add(b); }
  bool number_integer(number_integer_t n) { return Add(n); }
  bool number_unsigned(number_unsigned_t n) { return Add(n); }
  bool number_float(number_float_t n, const string_t&) { return Add(n); }
  bool string(string_t& s) { return Add(std::move(s)); }
  bool binary(binary_t&) {  // not in JSON text
    refused_ = true;
    return false;
  }
  bool start_object(std::size_t) { return Open(Json::value_t::object); }
  bool start_array(std::size_t) { return Open(Json::value_t::array); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(string_t& k) {
    Frame& frame = frames_.back();
    auto& object = frame.value->get_ref<Json::object_t&>();
    const std::size_t at = KeyStart();
    if (auto first = frame.Find(object, k)) {
      Report(PointerTo(k), "key " + Quote(k) + " is written twice in one object: at " +
                               lines_.At(*first) + " and at " + lines_.At(at));
      refused_ = true;  // read on, so that every repeated key is reported at once
    }
    frame.Remember(k, at, object.size());
    // The key is known to be new (or already reported): no search of the object for it.
    auto& entries = static_cast<Json::object_t::Container&>(object);
    if (entries.size() == entries.capacity()) {
      // Grown by hand: the vector would copy every member's value whole, since a member's key
      // is const and so cannot move. Only the keys are copied; the values move.
      Json::object_t::Container grown;
      grown.reserve(std::max<std::size_t>(4, 2 * entries.size()));
      for (auto& entry : entries) grown.emplace_back(entry.first, std::move(entry.second));
      entries.swap(grown);
    }
    entries.emplace_back(std::move(k), nullptr);
    slot_ = &entries.back().second;
    return true;
  }

  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) {
    refused_ = true;
    if (e.id == 406) {  // a number beyond the range of a double
      const std::size_t start = position >= token.size() ? position - token.size() : 0;
      Report(PointerTo({}), lines_.At(start) + ": the number " + token +
                                " is out of range (the largest is about 1.8e308)");
      return false;
    }
    // what() reads "[json.exception.parse_error.101] parse error at line L, column C: ...".
    std::string what = e.what();
    const std::string_view marker = "parse error at ";
    if (const std::size_t at = what.find(marker); at != std::string::npos) {
      what = what.substr(at + marker.size());
    }
    problems_.push_back({file_, "", "not valid JSON: " + what});
    return false;
  }

 private:
  struct Frame {
    Json* value;
    // Where each key starts; an index by name once the object grows past a few keys.
    std::vector<std::size_t> key_starts;
    std::unique_ptr<std::unordered_map<std::string, std::size_t>> index;

    std::optional<std::size_t> Find(const Json::object_t& object, const std::string& k) const {
      if (index) {
        auto it = index->find(k);
        if (it == index->end()) return std::nullopt;
        return key_starts[it->second];
      }
      std::size_t i = 0;
      for (const auto& entry : object) {
        if (entry.first == k) return key_starts[i];
        ++i;
      }
      return std::nullopt;
    }
    void Remember(const std::string& k, std::size_t start, std::size_t entry) {
      key_starts.push_back(start);
      constexpr std::size_t kScanned = 16;
      if (!index && key_starts.size() > kScanned) {
        index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
        auto& object = value->get_ref<Json::object_t&>();
        std::size_t i = 0;
        for (const auto& member : object) index->emplace(member.first, i++);
      }
      if (index) index->emplace(k, entry);
    }
  };

  template <class V>
  Json* Place(V&& v) {
    if (frames_.empty()) {
      root_ = Json(std::forward<V>(v));
      return &root_;
    }
    Json& parent = *frames_.back().value;
    if (parent.is_array()) {
      auto& items = parent.get_ref<Json::array_t&>();
      items.emplace_back(std::forward<V>(v));
      return &items.back();
    }
    *slot_ = Json(std::forward<V>(v));
    return slot_;
  }

  template <class V>
  bool Add(V&& v) {
    Place(std::forward<V>(v));
    return true;
  }

  bool Open(Json::value_t type) {
    if (frames_.size() >= kMaxDepth) {
      refused_ = true;
      Report(PointerTo({}),
             lines_.At(Offset() - 1) + ": nested more than " + std::to_string(kMaxDepth) + " deep");
      return false;
    }
    Json* value = Place(type);
    frames_.push_back({value, {}, nullptr});
    return true;
  }

  bool Close() {
    frames_.pop_back();
    return true;
  }

  std::size_t Offset() const { return static_cast<std::size_t>(furthest_ - text_.data()); }

  /// Where the key just read starts: back from its closing quote to the opening one (a quote
  /// after an odd number of backslashes is inside the key).
  std::size_t KeyStart() const {
    std::size_t i = Offset() - 1;  // the closing quote
    while (i > 0) {
      --i;
      if (text_[i] != '"') continue;
      std::size_t slashes = 0;
      while (i > slashes && text_[i - 1 - slashes] == '\\') ++slashes;
      if (slashes % 2 == 0) return i;
    }
    return 0;
  }

  /// The pointer of the value being read: each open container's place, then `key` (or, with
  /// none, the next place in the innermost container).
  std::string PointerTo(std::optional<std::string_view> key) const {
    std::string out;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Json& v = *frames_[i].value;
      const bool innermost = i + 1 == frames_.size();
      if (innermost && key) break;
      if (v.is_object()) {
        if (v.empty()) break;
        out += '/' + PointerToken(v.get_ref<const Json::object_t&>().back().first);
      } else {
        const std::size_t n = v.size();
        out += '/' + std::to_string(innermost ? n : n - 1);
      }
    }
    if (key) out += '/' + PointerToken(*key);
    return out;
  }

  void Report(std::string pointer, std::string message) {
    problems_.push_back({file_, std::move(pointer), std::move(message)});
  }

  std::string_view text_;
  Lines lines_;
  const std::string& file_;
  std::vector<Problem>& problems_;
  const char* furthest_;
  Json root_;
  std::vector<Frame> frames_;
  Json* slot_ = nullptr;  // the member whose key was read last
  bool refused_ = false;
};

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string& why) {
  // Not blocking, so that opening a pipe returns at once; it is refused below.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    why = errno == ENOENT ? "no such file" : "the file cannot be read";
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    why = "the file cannot be read";
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    why = "not a regular file";
    return std::nullopt;
  }
  const std::string too_large = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
  if (static_cast<std::size_t>(info.st_size) > kMaxFileBytes) {
    why = too_large;
    return std::nullopt;
  }
  // Read to the end, whatever the size said: the file may be growing while it is read.
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t used = 0;
  while (true) {
    if (used == text.size()) {
      if (text.size() > kMaxFileBytes) {
        why = too_large;
        return std::nullopt;
      }
      text.resize(std::min(std::max<std::size_t>(4096, text.size() * 2), kMaxFileBytes + 1));
    }
    const ssize_t n = ::read(fd.get(), text.data() + used, text.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "the file cannot be read";
      return std::nullopt;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  text.resize(used);
  return text;
}

std::optional<Json> Parse(std::string_view text, const std::string& file,
                          std::vector<Problem>& problems) {
  // The parser takes a NUL byte for the end of the text and would ignore all that follows.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
    problems.push_back({file, "", "not valid JSON: " + Lines(text).At(nul) + ": a NUL byte"});
    return std::nullopt;
  }
  Builder builder(text, file, problems);
  const std::size_t before = problems.size();
  const bool parsed = Json::sax_parse(builder.begin(), builder.end(), &builder,
                                      nlohmann::detail::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/true);
  if (parsed && !builder.refused()) return std::move(builder.root());
  if (problems.size() == before) problems.push_back({file, "", "not valid JSON"});
  return std::nullopt;
}

std::string PointerToken(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Kind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "a number";
    default:
      return "something else";
  }
}

std::string Quote(std::string_view text) {
  // Replaced, not refused: a key is quoted in messages whatever bytes it holds.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Expected(std::string_view what, const Json& got) {
  return "expected " + std::string(what) + ", got " + Kind(got);
}

std::optional<std::string> UnknownKey(std::string_view key,
                                      std::initializer_list<std::string_view> known) {
  if (std::find(known.begin(), known.end(), key) != known.end()) return std::nullopt;
  std::string out = "unknown key " + Quote(key);
  for (std::string_view k : known) {
    const bool prefix = key.size() >= 3 && (k.starts_with(key) || key.starts_with(k));
    if (prefix || EditDistance(key, k) <= 2) {
      out += "; did you mean " + Quote(k) + "?";
      break;
    }
  }
  out += " (known: ";
  bool first = true;
  for (std::string_view k : known) {
    if (!first) out += ", ";
    out += k;
    first = false;
  }
  return out + ")";
}

void Checker::Report(const std::string& pointer, std::string message) {
  problems_.push_back({file_, pointer, std::move(message)});
}

bool Checker::Expect(const Json& value, const std::string& pointer, bool ok,
                     std::string_view what) {
  if (!ok) Report(pointer, Expected(what, value));
  return ok;
}

void Checker::CheckKeys(const Json& object, const std::string& pointer,
                        std::initializer_list<std::string_view> known) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (auto wrong = UnknownKey(it.key(), known)) Report(Into(pointer, it.key()), *wrong);
  }
}

const Json* Checker::Member(const Json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace json
}  // namespace outpost::engine
