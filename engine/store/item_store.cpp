#include "engine/store/item_store.h"

#include "platform/number_text.h"

namespace outpost::engine {

namespace {

constexpr std::string_view kHeader = "outpost-save 1";

bool IsKeyText(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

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
  return out;
}

std::optional<StoreContent> DecodeSave(std::string_view text, std::string* error) {
  auto fail = [&](std::size_t line, const std::string& what) -> std::optional<StoreContent> {
    if (error != nullptr) *error = "line " + std::to_string(line) + ": " + what;
    return std::nullopt;
  };
  std::size_t line = 0;
  StoreContent content;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return fail(line + 1, "the save is cut short");
    std::string_view row = text.substr(0, end);
    text.remove_prefix(end + 1);
    ++line;
    if (line == 1) {
      if (row != kHeader) return fail(line, "not a save of this game");
      continue;
    }
    std::size_t space = row.find(' ');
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
    if (!content.emplace(std::string(key), stored).second) {
      return fail(line, "key " + std::string(key) + " twice");
    }
  }
  if (line == 0) return fail(1, "empty");
  return content;
}

ItemStore::ItemStore(ItemMedium& medium, std::string name, StoreReport report)
    : StagedStore(std::move(report)), medium_(medium), name_(std::move(name)) {
  std::optional<std::string> text = medium_.Read(name_);
  if (!text) return;  // a first start
  std::string error;
  if (auto content = DecodeSave(*text, &error)) {
    mutable_committed() = std::move(*content);
    return;
  }
  for (int n = 1;; ++n) {
    std::string aside = name_ + ".unreadable-" + std::to_string(n);
    if (medium_.Read(aside)) continue;
    bool kept = medium_.Write(aside, *text);
    Report("The saved game in " + name_ + " could not be read (" + error + "); " +
           (kept ? "it is kept as " + aside + " and a new game starts."
                 : "it could not be kept aside, and a new game starts; it will be replaced at "
                   "the first save."));
    return;
  }
}

std::optional<std::string> ItemStore::Commit(const StagedChanges& changes) {
  StoreContent next = changes.wipe ? StoreContent{} : committed();
  for (const auto& [key, value] : changes.set) next.insert_or_assign(key, value);
  text_ = EncodeSave(next);
  if (!medium_.Write(name_, text_)) return "the browser refused to store " + name_;
  return std::nullopt;
}

}  // namespace outpost::engine
