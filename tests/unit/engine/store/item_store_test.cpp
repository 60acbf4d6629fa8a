// The save kept as one item (the browser's localStorage): exact, all or nothing, and an
// unreadable item kept aside.
#include "engine/store/item_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "tests/support/fake_medium.h"
#include "tests/support/values.h"

namespace outpost::engine {
namespace {

using testing::Float;
using testing::Int;

using testing::FakeMedium;

TEST(ItemStoreTest, EverySaveReplacesTheItemWholeAndReadsBackExactly) {
  FakeMedium medium;
  // Values that suffer when a float goes through text: 999999012864 needs all twelve digits, since
  // six significant ones would give 1e+12, which is a different float. -1e-40 is a denormal.
  const float awkward[] = {0.1f, 16777216.0f, 999999012864.0f, -1e-40f,
                           std::numeric_limits<float>::infinity()};
  {
    ItemStore store(medium, "outpost", {});
    for (std::size_t i = 0; i < std::size(awkward); ++i) {
      store.SetFloat("F" + std::to_string(i), awkward[i]);
    }
    // NaN gets its own key and an isnan check on reading, because a NaN is unequal to itself and
    // comparing values would not show that it came back.
    store.SetFloat("NAN", std::nanf(""));
    store.SetInt("EVENT", -7);
    store.Save();
    store.SetInt("STAGED_ONLY", 1);  // a kill now loses only this
  }
  ItemStore again(medium, "outpost", {});
  for (std::size_t i = 0; i < std::size(awkward); ++i) {
    EXPECT_EQ(again.committed().at("F" + std::to_string(i)), Float(awkward[i]));
  }
  EXPECT_TRUE(std::isnan(again.GetFloat("NAN")));
  EXPECT_EQ(again.GetInt("EVENT"), -7);
  EXPECT_FALSE(again.HasKey("STAGED_ONLY"));

  // The wipe is staged like any other change, so its place before the SetInt matters: LANGUAGE is
  // set after it and survives, while the keys saved earlier are gone from the item.
  again.DeleteAll();
  again.SetInt("LANGUAGE", 2);
  again.Save();
  EXPECT_EQ(ItemStore(medium, "outpost", {}).committed(), (StoreContent{{"LANGUAGE", Int(2)}}));
}

TEST(ItemStoreTest, AnUnreadableItemIsKeptAsideAndToldOnce) {
  FakeMedium medium;
  medium.items["outpost"] = "garbage";
  // The first name is taken, so the garbage has to go to number 2 and leave the older copy alone.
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
  // The encoded text closes with an end line. Turning "12.5" into "92.5" or "EVENT" into "EVENU"
  // below keeps the length and still leaves well-formed rows, so only a check on the content
  // itself can refuse them.
  const std::string good =
      EncodeSave({{"CASH", Float(12.5f)}, {"EVENT", Int(3)}, {"SECURITY_GUARD_LVL", Int(2)}});
  ASSERT_TRUE(DecodeSave(good, nullptr));
  const std::string bad[] = {
      "",
      "outpost-save 1",
      "other 1\n",
      "outpost-save 1\nCASH x 1\n",
      "outpost-save 1\nCASH f one\n",
      "outpost-save 1\nEVENT i 1.5\n",
      "outpost-save 1\nEVENT i 1\nEVENT i 2\n",
      "outpost-save 1\nCASH\n",
      // Cut at a line end, before and in the end line.
      good.substr(0, good.find("EVENT")),
      good.substr(0, good.find("end ")),
      good.substr(0, good.size() - 3) + "\n",
      // A changed value, a changed key, a line too many.
      std::string(good).replace(good.find("12.5"), 4, "92.5"),
      std::string(good).replace(good.find("EVENT"), 5, "EVENU"),
      good + "RP f 1\n",
      "outpost-save 2\nCASH f 1\nend 1\n",
  };
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(DecodeSave(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

// The first format has no end line, so two bare rows are a complete save here; the same rows under
// the second format would count as cut short.
TEST(ItemStoreTest, AnItemOfTheFirstFormatIsStillRead) {
  std::string error;
  const auto content = DecodeSave("outpost-save 1\nCASH f 12.5\nEVENT i 3\n", &error);
  ASSERT_TRUE(content) << error;
  EXPECT_EQ(*content, (StoreContent{{"CASH", Float(12.5f)}, {"EVENT", Int(3)}}));
}

TEST(ItemStoreTest, AnUnreadableItemWithNoRoomToKeepItIsNeverWrittenOver) {
  FakeMedium medium;
  medium.items["outpost"] = "outpost-save 2\nCASH f 12.5\n";  // cut short
  medium.room = 40;                                           // not room for a copy
  std::vector<std::string> told;
  ItemStore store(medium, "outpost", [&](const std::string& m) { told.push_back(m); });
  EXPECT_EQ(store.unkept(), "outpost");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("not saved over"), std::string::npos) << told[0];
  store.SetFloat("CASH", 1);
  store.Save();
  // The opening already told of this outage, so two refused saves add no report and leave the item
  // as it was found.
  store.Save();
  EXPECT_TRUE(store.failing());
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(medium.items["outpost"], "outpost-save 2\nCASH f 12.5\n");

  medium.room = SIZE_MAX;  // the player made room
  store.SetFloat("RP", 2);
  // One save does both steps: it keeps the old item aside, now that there is room, and then writes
  // the new one. CASH, staged during the outage, goes in together with RP.
  store.Save();
  EXPECT_FALSE(store.failing());
  EXPECT_EQ(medium.items["outpost.unreadable-1"], "outpost-save 2\nCASH f 12.5\n");
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[1].find("outpost.unreadable-1"), std::string::npos) << told[1];
  EXPECT_EQ(ItemStore(medium, "outpost", {}).committed(),
            (StoreContent{{"CASH", Float(1)}, {"RP", Float(2)}}));
}

TEST(ItemStoreTest, ARowTheGameCannotTakeIsResetAndTheItemKeptAsItWas) {
  FakeMedium medium;
  // This text decodes well, NaN included; it is the row check that refuses CASH. The copy kept
  // aside is the whole item, so the good EVENT row is in it too.
  const std::string item = EncodeSave({{"CASH", Float(std::nanf(""))}, {"EVENT", Int(3)}});
  medium.items["outpost"] = item;
  // A row check returns the reason for refusing a row, or nullopt to take it. The report puts that
  // reason in brackets after the key.
  const RowCheck check = [](std::string_view key, const StoredValue& v) {
    return key == "CASH" && std::isnan(v.f) ? std::optional<std::string>("not a number")
                                            : std::nullopt;
  };
  std::vector<std::string> told;
  ItemStore store(
      medium, "outpost", [&](const std::string& m) { told.push_back(m); }, check);
  EXPECT_EQ(store.committed(), (StoreContent{{"EVENT", Int(3)}}));
  EXPECT_EQ(medium.items["outpost.unreadable-1"], item);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("CASH (not a number)"), std::string::npos) << told[0];
}

}  // namespace
}  // namespace outpost::engine
