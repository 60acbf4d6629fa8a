// The purchase settings file, purchases.json beside the scene: the products the simulated app
// store sells in test mode, the texts of its sheet, and how it answers. Prices are test prices:
// no money is ever charged.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json_reader.h"

namespace outpost::engine {

class Registry;
class Scene;

/// The sheet's and the products' texts come in these languages, in this order.
inline constexpr std::array<std::string_view, 2> kStoreLanguages = {"en", "ru"};
using StoreText = std::array<std::string, kStoreLanguages.size()>;

/// Which of kStoreLanguages the game's language number (1 English, 2 Russian) shows.
std::size_t StoreLanguage(int language_number);

enum class ProductKind { kConsumable, kOneTime };

/// What a sheet can be answered with; approve, cancel and fail answer an offer, restore and
/// close answer the sheet of a product already owned, close puts away a sheet that says why
/// nothing was bought.
enum class SheetAnswer { kApprove, kCancel, kFail, kRestore, kClose };
std::string_view AnswerName(SheetAnswer answer);
std::optional<SheetAnswer> AnswerNamed(std::string_view name);

struct Product {
  std::string id;
  ProductKind kind = ProductKind::kConsumable;
  StoreText name;
  StoreText price;
  /// Run in order to deliver it: Component.OPERATION, as a button's actions.
  std::vector<std::string> deliver;
  /// Scene labels that show the price, one for each language.
  StoreText price_labels;
  /// Its place in the file, for problems found later.
  std::string where;
};

struct SheetTexts {
  std::string buy, cancel, close, restore, test_mark, owned, cancelled, failed;
};

struct StoreSettings {
  /// What the store answers a tap on Buy: kApprove, or kFail as a declined test card would.
  SheetAnswer buy = SheetAnswer::kApprove;
  /// Answers every sheet by itself (kApprove, kCancel or kFail) after `answer_seconds`; the
  /// player answers when unset.
  std::optional<SheetAnswer> answer;
  double answer_seconds = 2;
};

struct PurchaseConfig {
  StoreSettings store;
  std::array<SheetTexts, kStoreLanguages.size()> sheet;
  std::vector<Product> products;

  const Product* Find(std::string_view id) const;
};

struct PurchaseConfigResult {
  PurchaseConfig config;  // meaningful only without problems
  std::vector<Problem> problems;
  bool ok() const { return problems.empty(); }
};

/// The settings file for `scene`: purchases.json in the same folder.
std::filesystem::path PurchaseSettingsFile(const std::filesystem::path& scene);

/// Reads and checks the file, every problem at once with the file and the place.
PurchaseConfigResult LoadPurchaseConfig(const std::filesystem::path& file);
PurchaseConfigResult ParsePurchaseConfig(std::string_view text, const std::string& file);

/// The products' ties to the game: each delivery action is an operation of a component, each
/// price label a labelled object of the scene. Adds what is wrong to `problems`.
void CheckPurchaseBindings(const PurchaseConfig& config, const std::string& file,
                           const Registry& registry, const Scene& scene,
                           std::vector<Problem>& problems);

/// Store settings from a command line, each in place of the file's when given.
struct PurchaseOverrides {
  std::optional<std::optional<SheetAnswer>> answer;
  std::optional<double> answer_seconds;

  void ApplyTo(StoreSettings& settings) const;
};

/// Takes "--purchases approve|cancel|fail|player" (name "") or "--purchases-seconds S" (name
/// "seconds"). Returns what is wrong with it, or nothing.
std::optional<std::string> SetPurchaseOption(std::string_view name, std::string_view value,
                                             PurchaseOverrides& overrides);

}  // namespace outpost::engine
