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
};

/// One save as one text: a header line, then one key a line ("CASH f 12.5", "EVENT i 3");
/// floats are written exactly (shortest text that reads back).
std::string EncodeSave(const StoreContent& content);
/// nullopt, with `error` set, when the text is not a save of ours.
std::optional<StoreContent> DecodeSave(std::string_view text, std::string* error);

class ItemStore final : public StagedStore {
 public:
  /// Reads the item `name`. An item that is not a save is kept under a new name
  /// (NAME.unreadable-N, never overwriting one), a fresh save starts and `report` is told once.
  ItemStore(ItemMedium& medium, std::string name, StoreReport report);

 protected:
  std::optional<std::string> Commit(const StagedChanges& changes) override;

 private:
  ItemMedium& medium_;
  std::string name_;
  std::string text_;  // reused for every save
};

}  // namespace outpost::engine
