/*
 * Reads the purchase settings into a PurchaseConfig and collects problems instead of stopping at
 * the first. LoadPurchaseConfig fetches the text and ParsePurchaseConfig checks its shape section
 * by section through Reader, which names each value by its path. CheckPurchaseBindings is a later
 * step that needs the registry and the scene, and it relies on the paths stored in the products.
 * Command-line options are parsed separately into PurchaseOverrides and laid over the store
 * settings by ApplyTo.
 */
#include "engine/purchases/purchase_settings.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>

#include "engine/json/json_reader.h"
#include "engine/registry.h"
#include "engine/scene.h"

namespace outpost::engine {

namespace {

// In the order of SheetAnswer: AnswerName and AnswerNamed convert by position, so a new answer
// must go in the same place in both.
constexpr std::string_view kAnswerNames[] = {"approve", "cancel", "fail", "restore", "close"};

// Returns what is wrong, or nothing when the value is fine. The finite test comes first because
// infinity would pass the comparison with 0.
std::optional<std::string> CheckSeconds(double v) {
  if (std::isfinite(v) && v >= 0) return std::nullopt;
  return "expected a number of seconds, 0 or more";
}

// A product id goes into the store's record keys and the runner's lines, so it is one word.
bool IsProductId(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

using json::Checker;
using json::Json;

// The checks of this file over the shared checker: every value it reads is named by its place.
class Reader {
 public:
  Reader(std::string file, std::vector<Problem>& problems) : checker_(std::move(file), problems) {}

  void Report(const std::string& path, std::string message) {
    checker_.Report(path, std::move(message));
  }
  bool ExpectObject(const Json& value, const std::string& path) {
    return checker_.ExpectObject(value, path);
  }
  void CheckKeys(const Json& object, const std::string& path,
                 std::initializer_list<std::string_view> known) {
    checker_.CheckKeys(object, path, known);
  }

  /// A required member; reports its absence.
  const Json* Required(const Json& object, const std::string& path, const char* key) {
    // The missing key is reported at the object's path, since the member has no place of its own.
    if (const Json* value = Checker::Member(object, key)) return value;
    Report(path, std::string("no \"") + key + "\"");
    return nullptr;
  }

  // On a problem `out` keeps its old value. ReadProducts uses this: an id still empty afterwards
  // has been reported already and is not checked again.
  void Text(const Json& object, const std::string& path, const char* key, std::string& out) {
    const Json* value = Required(object, path, key);
    if (value == nullptr) return;
    const std::string where = Checker::Into(path, key);
    if (!checker_.Expect(*value, where, value->is_string(), "a text")) return;
    if (value->get_ref<const std::string&>().empty()) {
      return Report(where, "expected a text that is not empty");
    }
    out = value->get<std::string>();
  }

  /// {"en": "...", "ru": "..."}: every language, nothing else.
  void Texts(const Json& object, const std::string& path, const char* key, StoreText& out) {
    const Json* value = Required(object, path, key);
    if (value == nullptr) return;
    const std::string where = Checker::Into(path, key);
    if (!ExpectObject(*value, where)) return;
    // The languages are listed by index here and in ReadSheet, so a language added to
    // kStoreLanguages must be added to both lists or its key is reported as unknown.
    CheckKeys(*value, where, {kStoreLanguages[0], kStoreLanguages[1]});
    for (std::size_t i = 0; i < kStoreLanguages.size(); ++i) {
      // The temporary string behind c_str() lives until the call ends, which is long enough
      // because Text keeps no pointer to the key.
      Text(*value, where, std::string(kStoreLanguages[i]).c_str(), out[i]);
    }
  }

  void Number(const Json& object, const std::string& path, const char* key, double& out,
              std::optional<std::string> (*check)(double)) {
    // An absent key is no problem and leaves the default in `out`; a value that `check` refuses
    // leaves it as well.
    const Json* value = Checker::Member(object, key);
    if (value == nullptr) return;
    const std::string where = Checker::Into(path, key);
    if (!checker_.Expect(*value, where, value->is_number(), "a number")) return;
    const double v = value->get<double>();
    if (auto wrong = check(v)) return Report(where, *wrong);
    out = v;
  }

  /// One of `choices` by name, or nothing when the key is absent or wrong.
  std::optional<std::string> Choice(const Json& object, const std::string& path, const char* key,
                                    std::initializer_list<std::string_view> choices) {
    const Json* value = Checker::Member(object, key);
    if (value == nullptr) return std::nullopt;
    // Collects the names already passed over, so the message can list the choices when none
    // matches. A value that is not a string matches none and ends in the same message.
    std::string list;
    for (std::string_view c : choices) {
      if (value->is_string() && value->get_ref<const std::string&>() == c) return std::string(c);
      if (!list.empty()) list += ", ";
      list += c;
    }
    Report(Checker::Into(path, key), "expected one of " + list + ", got " + value->dump());
    return std::nullopt;
  }

 private:
  Checker checker_;
};

void ReadTest(Reader& reader, const Json& root, StoreSettings& store) {
  const Json* it = Checker::Member(root, "test");
  // The whole section may be absent, and the store then keeps its defaults: approve on buy, and
  // the player answers the sheets.
  if (it == nullptr || !reader.ExpectObject(*it, "/test")) return;
  reader.CheckKeys(*it, "/test", {"buy", "answer", "answer_seconds"});
  if (auto buy = reader.Choice(*it, "/test", "buy", {"approve", "fail"})) {
    // Choice returns only names given to it, and both of these are in kAnswerNames, so the result
    // can be dereferenced.
    store.buy = *AnswerNamed(*buy);
  }
  if (auto answer =
          reader.Choice(*it, "/test", "answer", {"player", "approve", "cancel", "fail"})) {
    // "player" is not in kAnswerNames, so AnswerNamed gives nothing and the answer stays unset,
    // which is how the settings say that the player answers.
    store.answer = AnswerNamed(*answer);
  }
  reader.Number(*it, "/test", "answer_seconds", store.answer_seconds, CheckSeconds);
}

void ReadSheet(Reader& reader, const Json& root, PurchaseConfig& config) {
  const Json* sheet = reader.Required(root, "", "sheet");
  if (sheet == nullptr || !reader.ExpectObject(*sheet, "/sheet")) return;
  reader.CheckKeys(*sheet, "/sheet", {kStoreLanguages[0], kStoreLanguages[1]});
  for (std::size_t i = 0; i < kStoreLanguages.size(); ++i) {
    const std::string language(kStoreLanguages[i]);
    const std::string path = "/sheet/" + language;
    const Json* texts = reader.Required(*sheet, "/sheet", language.c_str());
    // A language with a problem is skipped, but the next one is still read.
    if (texts == nullptr || !reader.ExpectObject(*texts, path)) continue;
    reader.CheckKeys(*texts, path,
                     {"buy", "cancel", "close", "restore", "test", "owned", "cancelled", "failed"});
    SheetTexts& out = config.sheet[i];
    reader.Text(*texts, path, "buy", out.buy);
    reader.Text(*texts, path, "cancel", out.cancel);
    reader.Text(*texts, path, "close", out.close);
    reader.Text(*texts, path, "restore", out.restore);
    reader.Text(*texts, path, "test", out.test_mark);
    reader.Text(*texts, path, "owned", out.owned);
    reader.Text(*texts, path, "cancelled", out.cancelled);
    reader.Text(*texts, path, "failed", out.failed);
  }
}

void ReadProducts(Reader& reader, const Json& root, PurchaseConfig& config) {
  const Json* products = reader.Required(root, "", "products");
  if (products == nullptr) return;
  // An empty list is refused along with a value that is not an array.
  if (!products->is_array() || products->empty()) {
    return reader.Report("/products", "expected a list of products");
  }
  // Ids seen so far in this file; inserting one a second time fails, and that marks the duplicate.
  std::set<std::string, std::less<>> seen;
  for (std::size_t i = 0; i < products->size(); ++i) {
    const std::string path = "/products/" + std::to_string(i);
    const Json& p = (*products)[i];
    if (!reader.ExpectObject(p, path)) continue;
    reader.CheckKeys(p, path, {"id", "kind", "name", "price", "price_labels", "deliver"});
    Product product;
    product.where = path;
    reader.Text(p, path, "id", product.id);
    if (!product.id.empty()) {
      if (!IsProductId(product.id)) {
        reader.Report(path + "/id", "a product id is lowercase letters, digits and '_', got \"" +
                                        product.id + "\"");
      } else if (!seen.insert(product.id).second) {
        reader.Report(path + "/id", "product \"" + product.id + "\" is there twice");
      }
    }
    // Choice says nothing about an absent key, so Required runs first to report it.
    if (reader.Required(p, path, "kind") != nullptr) {
      if (auto kind = reader.Choice(p, path, "kind", {"consumable", "one-time"})) {
        // Choice lets through just the two names, so anything but "consumable" here is "one-time".
        product.kind = *kind == "consumable" ? ProductKind::kConsumable : ProductKind::kOneTime;
      }
    }
    reader.Texts(p, path, "name", product.name);
    reader.Texts(p, path, "price", product.price);
    reader.Texts(p, path, "price_labels", product.price_labels);
    if (const Json* deliver = reader.Required(p, path, "deliver")) {
      if (!deliver->is_array() || deliver->empty()) {
        reader.Report(path + "/deliver", "expected a list of Component.OPERATION actions");
      } else {
        for (std::size_t k = 0; k < deliver->size(); ++k) {
          const Json& action = (*deliver)[k];
          if (!action.is_string()) {
            reader.Report(path + "/deliver/" + std::to_string(k), "expected Component.OPERATION");
            // A skipped action shifts the later ones down in product.deliver.
            // CheckPurchaseBindings builds its paths from those positions, so they match the file
            // only when parsing found no problems.
            continue;
          }
          product.deliver.push_back(action.get<std::string>());
        }
      }
    }
    // Added even when parts of it were wrong, which is why the config is usable only if the
    // problem list is empty.
    config.products.push_back(std::move(product));
  }
}

// Seconds are doubles, read as the runner reads its other times; the C locale is never changed,
// so the separator is always '.'.
std::optional<double> ParseNumber(std::string_view text) {
  // strtod needs a terminated string, which a string_view does not promise.
  const std::string s(text);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The whole text must be used up: "1.5" gives 1.5, while "2s" stops at the "s" and is refused.
  // strtod also takes "inf" and "nan"; CheckSeconds turns those away.
  if (s.empty() || end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::size_t StoreLanguage(int language_number) {
  // An index into kStoreLanguages: 2 gives 1 ("ru"), and any other number falls back to 0 ("en").
  return language_number == 2 ? 1 : 0;
}

std::string_view AnswerName(SheetAnswer answer) {
  return kAnswerNames[static_cast<std::size_t>(answer)];
}

std::optional<SheetAnswer> AnswerNamed(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kAnswerNames); ++i) {
    if (kAnswerNames[i] == name) return static_cast<SheetAnswer>(i);
  }
  return std::nullopt;
}

// The pointer leads into `products`, so it holds only while that vector is left unchanged. An
// unknown id gives null.
const Product* PurchaseConfig::Find(std::string_view id) const {
  for (const Product& p : products) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

std::filesystem::path PurchaseSettingsFile(const std::filesystem::path& scene) {
  // For "data/scene.json" this is "data/purchases.json".
  return scene.parent_path() / "purchases.json";
}

PurchaseConfigResult LoadPurchaseConfig(const std::filesystem::path& file) {
  std::string why;
  std::optional<std::string> text = json::ReadFile(file, why);
  if (!text) {
    PurchaseConfigResult result;
    // The place is empty because the problem concerns the file as a whole.
    result.problems.push_back({file.string(), "", "cannot read the purchase settings: " + why});
    return result;
  }
  return ParsePurchaseConfig(*text, file.string());
}

PurchaseConfigResult ParsePurchaseConfig(std::string_view text, const std::string& file) {
  PurchaseConfigResult result;
  Reader reader(file, result.problems);
  std::optional<Json> parsed = json::Parse(text, file, result.problems);
  // Broken JSON or a root that is not an object ends the work here, as there is nothing to look
  // into. After that the three sections are read independently, so a fault in one does not hide
  // those in the others.
  if (!parsed) return result;
  const Json& root = *parsed;
  if (!reader.ExpectObject(root, "")) return result;
  reader.CheckKeys(root, "", {"test", "sheet", "products"});
  ReadTest(reader, root, result.config.store);
  ReadSheet(reader, root, result.config);
  ReadProducts(reader, root, result.config);
  return result;
}

void CheckPurchaseBindings(const PurchaseConfig& config, const std::string& file,
                           const Registry& registry, const Scene& scene,
                           std::vector<Problem>& problems) {
  for (const Product& product : config.products) {
    for (std::size_t k = 0; k < product.deliver.size(); ++k) {
      const std::string& action = product.deliver[k];
      const std::string where = product.where + "/deliver/" + std::to_string(k);
      // Split at the first dot, as PurchaseDelivery does; the two must agree, or an action that
      // passes here would not run there. "A.B.C" is component "A" with operation "B.C".
      const std::size_t dot = action.find('.');
      if (dot == std::string::npos) {
        problems.push_back({file, where, "expected Component.OPERATION, got \"" + action + "\""});
        continue;
      }
      const std::string type = action.substr(0, dot);
      const std::string op = action.substr(dot + 1);
      const ComponentEntry* entry = registry.Find(type);
      if (entry == nullptr) {
        problems.push_back({file, where, "no component named " + type});
      } else if (entry->Operation(op) == nullptr) {
        problems.push_back({file, where, "component " + type + " has no operation " + op});
      }
    }
    for (std::size_t i = 0; i < kStoreLanguages.size(); ++i) {
      const std::string& name = product.price_labels[i];
      // An empty name means that parsing has already reported the label, so it is not looked up.
      if (name.empty()) continue;
      const std::string where = product.where + "/price_labels/" + std::string(kStoreLanguages[i]);
      const Node* node = scene.Find(name);
      if (node == nullptr) {
        problems.push_back({file, where, "no object named " + name + " in the scene"});
      } else if (node->label() == nullptr) {
        problems.push_back({file, where, "object " + name + " has no label to show the price"});
      }
    }
  }
}

void PurchaseOverrides::ApplyTo(StoreSettings& settings) const {
  // The outer optional says whether the option was given, the inner one what it was. An inner
  // empty value therefore replaces an automatic answer from the file with the player.
  if (answer) settings.answer = *answer;
  if (answer_seconds) settings.answer_seconds = *answer_seconds;
}

std::optional<std::string> SetPurchaseOption(std::string_view name, std::string_view value,
                                             PurchaseOverrides& overrides) {
  if (name.empty()) {
    if (value == "player") {
      // The empty inner optional is spelled out because assigning std::nullopt would clear the
      // outer one, and the option would count as not given.
      overrides.answer = std::optional<SheetAnswer>();
      return std::nullopt;
    }
    auto answer = AnswerNamed(value);
    // AnswerNamed also knows "restore" and "close", which do not answer an offer, so they are
    // refused here.
    if (!answer || (*answer != SheetAnswer::kApprove && *answer != SheetAnswer::kCancel &&
                    *answer != SheetAnswer::kFail)) {
      return "--purchases " + std::string(value) + ": expected approve, cancel, fail or player";
    }
    overrides.answer = answer;
    return std::nullopt;
  }
  if (name == "seconds") {
    const std::string option = "--purchases-seconds " + std::string(value) + ": ";
    auto v = ParseNumber(value);
    if (!v) return option + "expected a number";
    // The same check as for the file's answer_seconds, so "-1" and "nan" are refused from either
    // source. Overrides are written only after it passes.
    if (auto wrong = CheckSeconds(*v)) return option + *wrong;
    overrides.answer_seconds = *v;
    return std::nullopt;
  }
  return "unknown option --purchases-" + std::string(name) +
         " (known: --purchases, --purchases-seconds)";
}

}  // namespace outpost::engine
