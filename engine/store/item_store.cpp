/*
 * Turns a store's keys and values into a checked text and back, and keeps that text as one item of
 * an ItemMedium. The ItemStore constructor reads the item through DecodeSave, drops the rows the
 * caller's check refuses, and makes the rest the committed content. Commit merges the staged
 * changes into a copy of that content, encodes all of it and replaces the item. An item that was
 * unreadable or held refused rows is first copied to a free name; while that copy cannot be made,
 * unkept_ is set and Commit refuses to write.
 */
#include "engine/store/item_store.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/number_text.h"

namespace outpost::engine {

namespace {

// Both formats can be read, but EncodeSave writes only the second.
constexpr std::string_view kFirstHeader = "outpost-save 1";  // no end line
constexpr std::string_view kHeader = "outpost-save 2";
constexpr std::string_view kEnd = "end ";

bool IsKeyText(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    // A space would end the key early and a line break would split the row, so neither can be part
    // of a key.
    if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

// FNV-1a: enough to tell a damaged item from a save, and cheap for a few KB once a second.
std::uint32_t Checksum(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) {
    // Through unsigned char, bytes above 127 hash the same whether or not char is signed. The
    // multiplication is meant to wrap at 32 bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  return hash;
}

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, std::uint32_t value) {
  // Highest digit first and with leading zeros, so 0x1f becomes 0000001f, the fixed eight digits
  // ParseHex asks for.
  for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xf];
}

std::optional<std::uint32_t> ParseHex(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    // The length of 16 leaves the array's closing zero byte out of the search. Capital letters are
    // refused.
    const char* digit = std::char_traits<char>::find(kHex, 16, c);
    if (digit == nullptr) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit - kHex);
  }
  return value;
}

}  // namespace

// One key coins with the integer 12 gives the lines "outpost-save 2", "coins i 12" and "end 1"
// followed by eight hex digits. Keys must already be single words, as DecodeSave splits each row
// at its first space.
std::string EncodeSave(const StoreContent& content) {
  std::string out(kHeader);
  out += '\n';
  char number[numtext::kMaxShortest];
  for (const auto& [key, value] : content) {
    out += key;
    if (value.type == StoredValue::Type::kInt) {
      out += " i ";
      out.append(number, numtext::WriteInt(value.i, number));
    } else {
      out += " f ";
      out.append(number, numtext::WriteShortest(value.f, number));
    }
    out += '\n';
  }
  // Taken before the end line is added, so it covers the header and the rows with their line
  // breaks. DecodeSave must hash exactly the same bytes.
  const std::uint32_t sum = Checksum(out);
  out += kEnd;
  out.append(number, numtext::WriteInt(static_cast<std::int64_t>(content.size()), number));
  out += ' ';
  AppendHex(out, sum);
  out += '\n';
  return out;
}

// All or nothing: the first bad line gives nullopt, and its number and reason go to error unless
// that is null.
std::optional<StoreContent> DecodeSave(std::string_view text, std::string* error) {
  auto fail = [&](std::size_t line, const std::string& what) -> std::optional<StoreContent> {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  const std::string_view whole = text;
  std::size_t line = 0;
  bool ended = false;
  bool first_format = false;
  StoreContent content;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    // Without this, "coins i 1200" cut to "coins i 12" would pass as a sound row in the first
    // format, which has no checksum.
    if (end == std::string_view::npos) return fail(line + 1, "the save is cut short");
    std::string_view row = text.substr(0, end);
    // The offset of this row in the whole text, which is also the length of what the checksum
    // covers when the row is the end line.
    const std::size_t row_start = static_cast<std::size_t>(row.data() - whole.data());
    text.remove_prefix(end + 1);
    ++line;
    if (ended) return fail(line, "a line after the end line");
    if (line == 1) {
      first_format = row == kFirstHeader;
      if (!first_format && row != kHeader) return fail(line, "not a save of this game");
      continue;
    }
    if (!first_format && row.starts_with(kEnd)) {
      const std::string_view rest = row.substr(kEnd.size());
      const std::size_t space = rest.find(' ');
      const auto count = numtext::ParseInt(rest.substr(0, space));
      // With no space, the whole rest was parsed as the count, and the missing checksum makes the
      // line fail just below.
      const auto sum =
          space == std::string_view::npos ? std::nullopt : ParseHex(rest.substr(space + 1));
      if (!count || !sum) return fail(line, "expected end COUNT CHECKSUM");
      if (static_cast<std::size_t>(*count) != content.size()) {
        return fail(line, "the end line counts " + std::to_string(*count) + " keys, not " +
                              std::to_string(content.size()));
      }
      if (*sum != Checksum(whole.substr(0, row_start))) {
        return fail(line, "the checksum does not match: the save was changed or damaged");
      }
      ended = true;
      continue;
    }
    std::size_t space = row.find(' ');
    // In "coins i 12" the first space is at 5, the type at 6, the second space at 7 and the value
    // starts at 8. The length test comes first so that row[space + 2] exists.
    if (space == std::string_view::npos || space + 3 > row.size() || row[space + 2] != ' ') {
      return fail(line, "expected KEY TYPE VALUE");
    }
    std::string_view key = row.substr(0, space);
    char type = row[space + 1];
    std::string_view value = row.substr(space + 3);
    if (!IsKeyText(key)) return fail(line, "a key is a word");
    StoredValue stored;
    if (type == 'i') {
      auto v = numtext::ParseInt(value);
      if (!v) return fail(line, "not a 32-bit integer: " + std::string(value));
      stored = {StoredValue::Type::kInt, *v, 0};
    } else if (type == 'f') {
      auto v = numtext::ParseFloat(value);
      if (!v) return fail(line, "not a float: " + std::string(value));
      stored = {StoredValue::Type::kFloat, 0, *v};
    } else {
      return fail(line, "unknown type " + std::string(1, type));
    }
    // emplace does not replace an existing entry, so false means the key was already there.
    if (!content.emplace(std::string(key), stored).second) {
      return fail(line, "key " + std::string(key) + " twice");
    }
  }
  if (line == 0) return fail(1, "empty");
  // Catches a text cut exactly between two rows, where each remaining line looks complete.
  if (!first_format && !ended) return fail(line + 1, "the save is cut short: no end line");
  return content;
}

ItemStore::ItemStore(ItemMedium& medium, std::string name, StoreReport report, RowCheck check)
    : StagedStore(std::move(report)), medium_(medium), name_(std::move(name)) {
  std::optional<std::string> text = medium_.Read(name_);
  if (!text) return;  // a first start
  std::string error;
  if (auto content = DecodeSave(*text, &error)) {
    std::string refused;
    // A null check accepts every row. erase returns the next entry, so the iterator moves on by
    // hand only when a row stays.
    for (auto it = content->begin(); check && it != content->end();) {
      if (auto why = check(it->first, it->second)) {
        refused += (refused.empty() ? "" : ", ") + it->first + " (" + *why + ")";
        it = content->erase(it);
      } else {
        ++it;
      }
    }
    mutable_committed() = std::move(*content);
    if (refused.empty()) return;
    // Written without those rows at the next save, so the item as it was is kept first.
    const std::optional<std::string> kept = KeepAside();
    if (!kept) unkept_ = name_;
    Report("The saved game in " + name_ + " held values the game cannot use, which start again " +
           "from their starting values: " + refused + "; " +
           (kept ? "the save as it was is kept as " + *kept + "."
                 : "there is no room to keep the save as it was, so it is not saved over."));
    if (!kept) MarkFailing();
    return;
  }
  // The item itself stays in place too; with unkept_ empty, the first Commit may replace it.
  if (const std::optional<std::string> kept = KeepAside()) {
    Report("The saved game in " + name_ + " could not be read (" + error + "); it is kept as " +
           *kept + " and a new game starts.");
    return;
  }
  // Never written over before it is kept: nothing the player had is destroyed.
  unkept_ = name_;
  MarkFailing();
  Report("The saved game in " + name_ + " could not be read (" + error +
         ") and there is no room to keep it aside, so this game is not saved over it.");
}

// Copies the item to the first free number, so earlier copies are never overwritten. nullopt means
// the medium refused the copy.
std::optional<std::string> ItemStore::KeepAside() {
  for (int n = 1;; ++n) {
    std::string aside = name_ + ".unreadable-" + std::to_string(n);
    if (medium_.Read(aside)) continue;
    if (!medium_.Copy(name_, aside)) return std::nullopt;
    return aside;
  }
}

std::optional<std::string> ItemStore::Commit(const StagedChanges& changes) {
  if (!unkept_.empty()) {
    const std::optional<std::string> kept = KeepAside();
    if (!kept) return "the earlier save in " + name_ + " cannot be kept aside yet, so it is kept";
    // Cleared before the write below, so a refused write does not cause another copy at the next
    // Commit.
    unkept_.clear();
    Report("The earlier save in " + name_ + " is now kept as " + *kept +
           ", and this game is saved from now on.");
  }
  // Works on a copy, so a failed write leaves the committed content as it was. With coins 5 and
  // level 2 committed, setting coins to 9 writes both keys; with a wipe it writes coins alone.
  StoreContent next = changes.wipe ? StoreContent{} : committed();
  for (const auto& [key, value] : changes.set) next.insert_or_assign(key, value);
  text_ = EncodeSave(next);
  if (!medium_.Write(name_, text_)) return "the browser refused to store " + name_;
  return std::nullopt;
}

}  // namespace outpost::engine
