/*
 * Turns the whole save into a line of text the player can carry elsewhere, and back. TakeSnapshot
 * copies the store into one optional 32-bit word for each key, in table order; EncodeSave packs
 * the words into bytes, adds a checksum and spells them in base 32. DecodeSave undoes this and
 * gives either a snapshot or the reason for refusing, without touching the store. ReplaceSave is
 * the step that overwrites the store.
 */
#include "game/save/transfer.h"

#include <array>
#include <cctype>
#include <cstring>

#include "game/save/keys.h"

namespace outpost::save {

namespace {

constexpr std::string_view kPrefix = "OUTPOST";
constexpr std::string_view kVersion = "1";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// The web's standard library has no std::bit_cast yet.
template <typename To, typename From>
To BitsAs(From from) {
  // Copying the bytes keeps the exact bit pattern, so a float comes back from a code unchanged;
  // reading it through a cast pointer would be undefined.
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// The usual reflected CRC-32, run over the text and then the bytes as if they were one stream.
// Including the text means a changed version also breaks the checksum.
std::uint32_t Crc32(std::string_view text, const std::vector<std::uint8_t>& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  const auto add = [&](std::uint8_t byte) { crc = table[(crc ^ byte) & 0xFFu] ^ (crc >> 8); };
  for (const char c : text) add(static_cast<std::uint8_t>(c));
  for (const std::uint8_t byte : bytes) add(byte);
  return crc ^ 0xFFFFFFFFu;
}

// Lowest byte first on every platform, so a code made on one device reads the same on another:
// 0x01020304 becomes 04 03 02 01. GetWord reverses it and needs four bytes from its position on.
void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  }
}

std::uint32_t GetWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) word |= std::uint32_t{bytes[at + i]} << (8 * i);
  return word;
}

// Takes five bits at a time from the top and fills the last character with zero bits, without
// padding signs. The single byte 0xFF gives 31 and then the bits 111 widened to 11100, which is
// 28: "74".
std::string Base32(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  std::uint32_t buffer = 0;
  int held = 0;
  for (const std::uint8_t byte : bytes) {
    buffer = (buffer << 8) | byte;
    held += 8;
    while (held >= 5) {
      held -= 5;
      out += kAlphabet[(buffer >> held) & 31u];
    }
  }
  if (held > 0) out += kAlphabet[(buffer << (5 - held)) & 31u];
  return out;
}

// Refuses any text Base32 would not produce. "74" gives back 0xFF with two zero bits to spare;
// "75" leaves a spare bit set, and a lone "A" leaves five bits, a character too many. Empty text
// gives no bytes, which DecodeSave then reports as too short.
std::optional<std::vector<std::uint8_t>> FromBase32(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t buffer = 0;
  int held = 0;
  for (const char c : text) {
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) return std::nullopt;
    buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
    held += 5;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<std::uint8_t>(buffer >> held));
    }
  }
  // The last character's spare bits are always zero, so that every character counts.
  if (held >= 5 || (buffer & ((1u << held) - 1u)) != 0) return std::nullopt;
  return bytes;
}

std::optional<std::size_t> IndexOf(std::string_view key) {
  const auto keys = AllKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].name == key) return i;
  }
  return std::nullopt;
}

}  // namespace

// Gives nothing for an unknown key, a key of the other type or one that was not stored. The
// snapshot must have an entry for each key, as TakeSnapshot and DecodeSave make it.
std::optional<float> SaveSnapshot::Float(std::string_view key) const {
  const auto i = IndexOf(key);
  if (!i || AllKeys()[*i].type != SaveType::kFloat || !bits[*i]) return std::nullopt;
  return BitsAs<float>(*bits[*i]);
}

std::optional<std::int32_t> SaveSnapshot::Int(std::string_view key) const {
  const auto i = IndexOf(key);
  if (!i || AllKeys()[*i].type != SaveType::kInt || !bits[*i]) return std::nullopt;
  return BitsAs<std::int32_t>(*bits[*i]);
}

std::int32_t SaveSnapshot::LevelsBought() const {
  const auto keys = AllKeys();
  std::int32_t levels = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The manager's count ends in _LVL too but is not a level bought in the shop.
    if (keys[i].name.ends_with("_LVL") && keys[i].name != "FINANCIAL_MANAGER_LVL" && bits[i]) {
      levels += BitsAs<std::int32_t>(*bits[i]);
    }
  }
  return levels;
}

SaveSnapshot TakeSnapshot(const SaveStore& store) {
  SaveSnapshot snapshot;
  for (const SaveKey& key : AllKeys()) {
    if (!store.HasKey(key.name)) {
      // An empty entry keeps the later keys at their own positions.
      snapshot.bits.emplace_back();
    } else if (key.type == SaveType::kFloat) {
      snapshot.bits.emplace_back(BitsAs<std::uint32_t>(store.GetFloat(key.name)));
    } else {
      snapshot.bits.emplace_back(BitsAs<std::uint32_t>(store.GetInt(key.name)));
    }
  }
  return snapshot;
}

// The bytes: the number of keys, one bit a key for whether it is stored, then each stored
// key's four bytes, then the checksum over the prefix and all of that.
std::string EncodeSave(const SaveSnapshot& snapshot) {
  // The count goes into one byte, so the format holds at most 255 keys. With 74 keys the flags
  // take 10 bytes, and an empty save is 1 + 10 + 4 = 15 bytes, or 24 characters after the dash.
  const std::size_t count = snapshot.bits.size();
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(count)};
  bytes.resize(1 + (count + 7) / 8);
  for (std::size_t i = 0; i < count; ++i) {
    if (snapshot.bits[i]) bytes[1 + i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  }
  for (const auto& bits : snapshot.bits) {
    if (bits) PutWord(bytes, *bits);
  }
  const std::string head = std::string(kPrefix) + std::string(kVersion) + "-";
  // The checksum is worked out before its own bytes are added, so DecodeSave leaves out the last
  // four when it repeats the sum.
  PutWord(bytes, Crc32(head, bytes));
  return head + Base32(bytes);
}

DecodedSave DecodeSave(std::string_view code) {
  const auto refuse = [](std::string problem) { return DecodedSave{std::nullopt, problem}; };
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front()))) {
    code.remove_prefix(1);
  }
  while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back()))) {
    code.remove_suffix(1);
  }
  std::string text;
  // The settings panel shows a code in groups; typed in with its spaces, it is the same code.
  for (const char c : code) {
    if (c == ' ') continue;
    // The alphabet has capitals only, so a code typed in small letters has to be raised first.
    text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  const std::size_t dash = text.find('-');
  if (!text.starts_with(kPrefix) || dash == std::string::npos) {
    return refuse("this is not a save code of this game");
  }
  if (std::string_view(text).substr(kPrefix.size(), dash - kPrefix.size()) != kVersion) {
    return refuse("this save code is from another version of the game");
  }
  const auto bytes = FromBase32(std::string_view(text).substr(dash + 1));
  if (!bytes)
    return refuse("the code is damaged: it has characters or a length a save code never has");
  const std::size_t count = AllKeys().size();
  const std::size_t flags = (count + 7) / 8;
  // Has to pass before the flags are read, as the loop below indexes them without a check.
  if (bytes->size() < 1 + flags + 4) return refuse("the code is cut short");
  std::size_t stored = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (((*bytes)[1 + i / 8] >> (i % 8) & 1u) != 0) ++stored;
  }
  // The flags fix the exact length: with 74 keys and 3 of them stored it is 1 + 10 + 12 + 4 = 27
  // bytes.
  const std::size_t size = 1 + flags + 4 * stored + 4;
  if (bytes->size() < size) return refuse("the code is cut short");
  if (bytes->size() > size) return refuse("the code is longer than its keys: it is damaged");
  const std::vector<std::uint8_t> body(bytes->begin(), bytes->end() - 4);
  if (Crc32(std::string_view(text).substr(0, dash + 1), body) != GetWord(*bytes, size - 4)) {
    return refuse("the code is damaged: its checksum does not match");
  }
  // Tested after the checksum, so a mistyped count is reported as damage and not as a different
  // set of keys.
  if ((*bytes)[0] != count) return refuse("the code holds a different set of saved keys");
  SaveSnapshot snapshot;
  std::size_t at = 1 + flags;
  for (std::size_t i = 0; i < count; ++i) {
    if (((*bytes)[1 + i / 8] >> (i % 8) & 1u) != 0) {
      snapshot.bits.emplace_back(GetWord(*bytes, at));
      at += 4;
    } else {
      snapshot.bits.emplace_back();
    }
  }
  return {std::move(snapshot), {}};
}

void ReplaceSave(const SaveSnapshot& snapshot, SaveStore& store) {
  const auto keys = AllKeys();
  // Clears the store first, since a key the snapshot lacks would otherwise keep its old value and
  // mix two saves.
  store.DeleteAll();
  for (std::size_t i = 0; i < keys.size() && i < snapshot.bits.size(); ++i) {
    if (!snapshot.bits[i]) continue;
    if (keys[i].type == SaveType::kFloat) {
      store.SetFloat(keys[i].name, BitsAs<float>(*snapshot.bits[i]));
    } else {
      store.SetInt(keys[i].name, BitsAs<std::int32_t>(*snapshot.bits[i]));
    }
  }
  store.Save();
}

}  // namespace outpost::save
