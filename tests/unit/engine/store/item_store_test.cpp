// The save kept as one item (the browser's localStorage): exact, all or nothing, and an
// unreadable item kept aside.
#include "engine/store/item_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace outpost::engine {
namespace {

class FakeMedium final : public ItemMedium {
 public:
  std::optional<std::string> Read(std::string_view name) override {
    auto it = items.find(std::string(name));
    if (it == items.end()) return std::nullopt;
    return it->second;
  }
  bool Write(std::string_view name, std::string_view text) override {
    if (full) return false;
    items[std::string(name)] = std::string(text);
    return true;
  }
  std::map<std::string, std::string> items;
  bool full = false;
};

StoredValue F(float f) { return {StoredValue::Type::kFloat, 0, f}; }
StoredValue I(std::int32_t i) { return {StoredValue::Type::kInt, i, 0}; }

TEST(ItemStoreTest, EverySaveReplacesTheItemWholeAndReadsBackExactly) {
  FakeMedium medium;
  const float awkward[] = {0.1f, 16777216.0f, 999999012864.0f, -1e-40f,
                           std::numeric_limits<float>::infinity()};
  {
    ItemStore store(medium, "outpost", {});
    for (std::size_t i = 0; i < std::size(awkward); ++i) {
      store.SetFloat("F" + std::to_string(i), awkward[i]);
    }
    store.SetFloat("NAN", std::nanf(""));
    store.SetInt("EVENT", -7);
    store.Save();
    store.SetInt("STAGED_ONLY", 1);  // a kill now loses only this
  }
  ItemStore again(medium, "outpost", {});
  for (std::size_t i = 0; i < std::size(awkward); ++i) {
    EXPECT_EQ(again.committed().at("F" + std::to_string(i)), F(awkward[i]));
  }
  EXPECT_TRUE(std::isnan(again.GetFloat("NAN")));
  EXPECT_EQ(again.GetInt("EVENT"), -7);
  EXPECT_FALSE(again.HasKey("STAGED_ONLY"));

  again.DeleteAll();
  again.SetInt("LANGUAGE", 2);
  again.Save();
  EXPECT_EQ(ItemStore(medium, "outpost", {}).committed(), (StoreContent{{"LANGUAGE", I(2)}}));
}

TEST(ItemStoreTest, AnUnreadableItemIsKeptAsideAndToldOnce) {
  FakeMedium medium;
  medium.items["outpost"] = "garbage";
  medium.items["outpost.unreadable-1"] = "an older one";
  std::vector<std::string> told;
  ItemStore store(medium, "outpost", [&](const std::string& m) { told.push_back(m); });
  EXPECT_TRUE(store.committed().empty());
  EXPECT_EQ(medium.items["outpost.unreadable-1"], "an older one");
  EXPECT_EQ(medium.items["outpost.unreadable-2"], "garbage");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("outpost.unreadable-2"), std::string::npos) << told[0];
}

TEST(ItemStoreTest, DecodeRefusesWhatIsNotASave) {
  const char* bad[] = {"", "outpost-save 1", "other 1\n", "outpost-save 1\nCASH x 1\n",
                       "outpost-save 1\nCASH f one\n", "outpost-save 1\nEVENT i 1.5\n",
                       "outpost-save 1\nEVENT i 1\nEVENT i 2\n", "outpost-save 1\nCASH\n"};
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(DecodeSave(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ItemStoreTest, AFullQuotaIsReportedOnceAndTheSaveRetried) {
  FakeMedium medium;
  int told = 0;
  ItemStore store(medium, "outpost", [&](const std::string&) { ++told; });
  medium.full = true;
  store.SetFloat("CASH", 5);
  store.Save();
  store.SetFloat("RP", 6);
  store.Save();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(medium.items.count("outpost"), 0u);
  medium.full = false;
  store.Save();
  EXPECT_EQ(ItemStore(medium, "outpost", {}).committed(),
            (StoreContent{{"CASH", F(5)}, {"RP", F(6)}}));
}

}  // namespace
}  // namespace outpost::engine
