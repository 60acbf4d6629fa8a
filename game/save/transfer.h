// Moving a save between machines: the 74 keys as one short text code with a checksum, and back.
// The code holds the exact bits of every value, so floats come back bit for bit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/save_store.h"

namespace outpost::save {

/// The save as a code holds it: for each key of AllKeys(), in order, its bits when stored.
struct SaveSnapshot {
  std::vector<std::optional<std::uint32_t>> bits;

  std::optional<float> Float(std::string_view key) const;
  std::optional<std::int32_t> Int(std::string_view key) const;
  /// Upgrade levels bought, over every upgrade.
  std::int32_t LevelsBought() const;
  friend bool operator==(const SaveSnapshot&, const SaveSnapshot&) = default;
};

/// What the store holds now (its live view), key by key.
SaveSnapshot TakeSnapshot(const SaveStore& store);
/// "OUTPOST1-" and the keys in base32, ending in a CRC32 of everything before it.
std::string EncodeSave(const SaveSnapshot& snapshot);

struct DecodedSave {
  std::optional<SaveSnapshot> snapshot;
  /// Why the code was refused, for the player; empty when it was taken.
  std::string problem;
};
/// Checks a code as pasted (spaces and line breaks around it, spaces inside it and lower case
/// are forgiven).
DecodedSave DecodeSave(std::string_view code);

/// Replaces the whole save with the snapshot and saves once: all of it reaches storage or none.
/// The game must start again afterwards, so that the rules read the keys at start-up.
void ReplaceSave(const SaveSnapshot& snapshot, SaveStore& store);

}  // namespace outpost::save
