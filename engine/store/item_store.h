// A store that keeps the whole save as one text item in a key-value medium (the browser's
// localStorage): each save replaces the item at once, so a save is all or nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/store/staged_store.h"

namespace outpost::engine {

/// The medium: named text items. Writes may fail (a full quota).
class ItemMedium {
 public:
  virtual ~ItemMedium() = default;
  virtual std::optional<std::string> Read(std::string_view name) = 0;
  virtual bool Write(std::string_view name, std::string_view text) = 0;
  /// Copies an item exactly as the medium holds it (the browser's strings are not bytes, so a
  /// round trip through Read and Write could change them).
  virtual bool Copy(std::string_view from, std::string_view to) = 0;
};

/// One save as one text: a header line, one key a line ("CASH f 12.5", "EVENT i 3"), then an end
/// line with the number of keys and a checksum of everything before it, so that an item cut
/// short or changed is told from a save. Floats are written exactly (shortest text that reads
/// back). Items of the first format, which has no end line, are still read.
std::string EncodeSave(const StoreContent& content);
/// nullopt, with `error` set, when the text is not a save of ours.
std::optional<StoreContent> DecodeSave(std::string_view text, std::string* error);

class ItemStore final : public StagedStore {
 public:
  /// Reads the item `name`. An item that is not a save is kept under a new name
  /// (NAME.unreadable-N, never overwriting one), a fresh save starts and `report` is told once.
  /// If there is no room to keep it, it is never written over: every save fails until it can be
  /// kept (unkept() says so). Rows `check` refuses are treated as missing, the item as it was
  /// kept aside once and the player told which.
  ItemStore(ItemMedium& medium, std::string name, StoreReport report, RowCheck check = {});

  /// The name of an unreadable item that could not be kept aside yet, or empty.
  const std::string& unkept() const { return unkept_; }

 protected:
  std::optional<std::string> Commit(const StagedChanges& changes) override;

 private:
  /// Copies the item to the first free aside name; the name, or nothing when there is no room.
  std::optional<std::string> KeepAside();

  ItemMedium& medium_;
  std::string name_;
  std::string unkept_;
  std::string text_;  // reused for every save
};

}  // namespace outpost::engine
