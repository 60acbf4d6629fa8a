#include "game/save/transfer.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>

#include "engine/store/staged_store.h"
#include "game/save/keys.h"

namespace outpost::save {
namespace {

// Every key stored, with bits a copy through text or doubles would lose: NaN payloads,
// denormals, negative zero, and ints at both ends.
SaveSnapshot Awkward() {
  const std::uint32_t patterns[] = {0x7FC00001u, 0x00000001u, 0x80000000u, 0x3DCCCCCDu,
                                    0xFFFFFFFFu, 0x7F800000u, 0x80000001u, 0x12345678u};
  SaveSnapshot snapshot;
  for (std::size_t i = 0; i < AllKeys().size(); ++i) {
    snapshot.bits.emplace_back(patterns[i % std::size(patterns)] ^ static_cast<std::uint32_t>(i));
  }
  return snapshot;
}

TEST(SaveTransferTest, EveryKeyComesBackBitForBitThroughTheStore) {
  SaveSnapshot partial = Awkward();
  partial.bits[3].reset();  // a key never written stays missing
  for (const SaveSnapshot& sent :
       {Awkward(), partial,
        SaveSnapshot{std::vector<std::optional<std::uint32_t>>(AllKeys().size())}}) {
    engine::MemoryStore from;
    ReplaceSave(sent, from);
    const std::string code = EncodeSave(TakeSnapshot(from));
    const DecodedSave decoded = DecodeSave("  \n" + code + "\r\n");
    ASSERT_TRUE(decoded.snapshot) << decoded.problem;
    EXPECT_EQ(*decoded.snapshot, sent);
    // Typed in from the screen, in its groups.
    std::string spaced;
    for (std::size_t i = 0; i < code.size(); ++i)
      spaced += (i % 8 == 7 ? " " : "") + code.substr(i, 1);
    EXPECT_EQ(DecodeSave(spaced).snapshot, sent);

    engine::MemoryStore to;
    to.SetFloat("CASH", 5);
    to.Save();
    ReplaceSave(*decoded.snapshot, to);
    EXPECT_EQ(TakeSnapshot(to), sent);
    // What a restart reads: everything reached storage in the one save.
    engine::MemoryStore reopened(to.committed());
    EXPECT_EQ(TakeSnapshot(reopened), sent);
  }
}

TEST(SaveTransferTest, ItsSummaryReadsTheKeysByName) {
  engine::MemoryStore store;
  store.SetFloat("CASH", 12.5f);
  store.SetInt("EVENT", 9);
  store.SetInt("SECURITY_GUARD_LVL", 3);
  store.SetInt("TOOL_KIT_LVL", 2);
  store.SetInt("FINANCIAL_MANAGER_LVL", 1);  // a boost, not a shop item
  const SaveSnapshot snapshot = TakeSnapshot(store);
  EXPECT_EQ(snapshot.Float("CASH"), 12.5f);
  EXPECT_EQ(snapshot.Float("RP"), std::nullopt);
  EXPECT_EQ(snapshot.Int("EVENT"), 9);
  EXPECT_EQ(snapshot.Int("CASH"), std::nullopt);  // of the other type
  EXPECT_EQ(snapshot.LevelsBought(), 5);
}

// A code changed in any one character, cut anywhere, grown, or made for another game or
// version is refused, with a reason.
TEST(SaveTransferTest, EveryDamagedCodeIsRefused) {
  const std::string code = EncodeSave(Awkward());
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567-0189!";
  for (std::size_t at = 0; at < code.size(); ++at) {
    for (const char c : alphabet) {
      if (c == code[at]) continue;
      std::string changed = code;
      changed[at] = c;
      const DecodedSave decoded = DecodeSave(changed);
      EXPECT_FALSE(decoded.snapshot) << "changed at " << at << " to " << c;
      EXPECT_FALSE(decoded.problem.empty());
    }
  }
  for (std::size_t size = 0; size < code.size(); ++size) {
    EXPECT_FALSE(DecodeSave(code.substr(0, size)).snapshot) << "cut to " << size;
  }
  for (const std::string& other :
       {code + "A", code + "AAAAAAAA", "OTHER1-" + code.substr(9), "OUTPOST2-" + code.substr(9),
        "OUTPOST-" + code.substr(9), std::string("")}) {
    EXPECT_FALSE(DecodeSave(other).snapshot) << other;
  }
  EXPECT_TRUE(DecodeSave(code).snapshot);
}

}  // namespace
}  // namespace outpost::save
