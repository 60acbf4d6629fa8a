// The simulated app store: its settings file, its record of transactions and what it keeps
// through a failed write, and a real kill of the game between the store's approval and the
// delivery, on real files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sim/runner.h"
#include "engine/purchases/purchase_settings.h"
#include "engine/purchases/test_store.h"
#include "engine/render/overlays.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/staged_store.h"

namespace outpost::engine {
namespace {

namespace fs = std::filesystem;

// A whole, sound file, for the cases to break one thing at a time.
std::string SoundFile(const std::string& products) {
  // The products are pasted in as they come, so a case can hand over a broken list while
  // everything around it stays sound. The test settings are fail, cancel and 0.5 so that the check
  // at the end of the next test can see they were really read.
  return R"({
    "test": { "buy": "fail", "answer": "cancel", "answer_seconds": 0.5 },
    "sheet": {
      "en": { "buy": "Buy", "cancel": "Cancel", "close": "OK", "restore": "Restore",
              "test": "TEST", "owned": "Owned", "cancelled": "Cancelled", "failed": "Failed" },
      "ru": { "buy": "B", "cancel": "C", "close": "O", "restore": "R",
              "test": "T", "owned": "O", "cancelled": "C", "failed": "F" } },
    "products": )" +
         products + "}";
}

constexpr const char* kOneProduct = R"([
  { "id": "gem", "kind": "one-time", "name": { "en": "Gem", "ru": "G" },
    "price": { "en": "$1", "ru": "1 R" }, "price_labels": { "en": "A", "ru": "B" },
    "deliver": ["Boost.FAST_TIMER"] } ])";

// An empty text stands for the game's own purchases.json, which is then loaded from disk; problems
// are the full messages in the order they are expected.
struct ConfigCase {
  const char* name;
  std::string text;
  std::vector<std::string> problems;
};

TEST(PurchaseConfigTest, EveryProblemIsNamedWithItsPlace) {
  // Reading goes on after a fault, so one file can give many messages: the bad test setting case
  // gives 21, made up of 4 for the test settings, 8 for each language and 1 for the products.
  // Unknown keys of an object come before the faults in its values. The second gem counts as a
  // duplicate even though the first one has a bad delivery.
  const std::vector<ConfigCase> cases = {
      {"sound", SoundFile(kOneProduct), {}},
      {"the game's own file, read as text", "", {}},
      {"nothing on sale",
       R"({ "sheet": {}, "products": [] })",
       {"p.json: /sheet: no \"en\"", "p.json: /sheet: no \"ru\"",
        "p.json: /products: expected a list of products"}},
      {"a bad test setting and an unknown key",
       R"({ "test": { "buy": "cancel", "answer": "maybe", "answer_seconds": -1, "x": 1 },
            "sheet": { "en": {}, "ru": {} }, "products": [] })",
       {"p.json: /test/x: unknown key \"x\" (known: buy, answer, answer_seconds)",
        "p.json: /test/buy: expected one of approve, fail, got \"cancel\"",
        "p.json: /test/answer: expected one of player, approve, cancel, fail, got \"maybe\"",
        "p.json: /test/answer_seconds: expected a number of seconds, 0 or more",
        "p.json: /sheet/en: no \"buy\"",
        "p.json: /sheet/en: no \"cancel\"",
        "p.json: /sheet/en: no \"close\"",
        "p.json: /sheet/en: no \"restore\"",
        "p.json: /sheet/en: no \"test\"",
        "p.json: /sheet/en: no \"owned\"",
        "p.json: /sheet/en: no \"cancelled\"",
        "p.json: /sheet/en: no \"failed\"",
        "p.json: /sheet/ru: no \"buy\"",
        "p.json: /sheet/ru: no \"cancel\"",
        "p.json: /sheet/ru: no \"close\"",
        "p.json: /sheet/ru: no \"restore\"",
        "p.json: /sheet/ru: no \"test\"",
        "p.json: /sheet/ru: no \"owned\"",
        "p.json: /sheet/ru: no \"cancelled\"",
        "p.json: /sheet/ru: no \"failed\"",
        "p.json: /products: expected a list of products"}},
      {"broken products",
       SoundFile(R"([
         { "id": "Gem!", "kind": "forever", "name": { "en": "", "ru": "G", "de": "G" },
           "price": "$1", "price_labels": { "en": "A", "ru": "B" }, "deliver": [] },
         { "id": "gem", "kind": "consumable", "name": { "en": "G", "ru": "G" },
           "price": { "en": "1", "ru": "1" }, "price_labels": { "en": "A", "ru": "B" },
           "deliver": [3] },
         { "id": "gem", "kind": "consumable", "name": { "en": "G", "ru": "G" },
           "price": { "en": "1", "ru": "1" }, "price_labels": { "en": "A", "ru": "B" },
           "deliver": ["Boost.FAST_TIMER"], "colour": 1 } ])"),
       {"p.json: /products/0/id: a product id is lowercase letters, digits and '_', got \"Gem!\"",
        "p.json: /products/0/kind: expected one of consumable, one-time, got \"forever\"",
        "p.json: /products/0/name/de: unknown key \"de\"; did you mean \"en\"? (known: en, ru)",
        "p.json: /products/0/name/en: expected a text that is not empty",
        "p.json: /products/0/price: expected an object, got a string",
        "p.json: /products/0/deliver: expected a list of Component.OPERATION actions",
        "p.json: /products/1/deliver/0: expected Component.OPERATION",
        "p.json: /products/2/colour: unknown key \"colour\" (known: id, kind, name, price, "
        "price_labels, deliver)",
        "p.json: /products/2/id: product \"gem\" is there twice"}},
      {"not JSON",
       "{ \"products\": ",
       {"p.json: not valid JSON: line 1, column 15: syntax error while parsing value - "
        "unexpected end of input; expected '[', '{', or a literal"}},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    PurchaseConfigResult result;
    if (c.text.empty()) {
      result = LoadPurchaseConfig(fs::path(OUTPOST_SOURCE_DIR) / "assets" / "purchases.json");
    } else {
      result = ParsePurchaseConfig(c.text, "p.json");
    }
    std::vector<std::string> problems;
    for (const Problem& p : result.problems) problems.push_back(p.ToString());
    // Comparing whole lists also pins the order of the messages and, for the sound cases, that
    // there are none.
    EXPECT_EQ(problems, c.problems);
  }
  // Parsed again to look at the values, as the loop above looks at problems alone. In the language
  // arrays index 1 is Russian, so price[1] is the "ru" text of the product.
  const PurchaseConfig sound = ParsePurchaseConfig(SoundFile(kOneProduct), "p.json").config;
  EXPECT_EQ(sound.store.buy, SheetAnswer::kFail);
  EXPECT_EQ(sound.store.answer, SheetAnswer::kCancel);
  EXPECT_EQ(sound.store.answer_seconds, 0.5);
  ASSERT_NE(sound.Find("gem"), nullptr);
  EXPECT_EQ(sound.Find("gem")->kind, ProductKind::kOneTime);
  EXPECT_EQ(sound.Find("gem")->price[1], "1 R");
  EXPECT_EQ(sound.sheet[1].restore, "R");
}

TEST(PurchaseConfigTest, TheRunnersOptionsAreChecked) {
  PurchaseOverrides overrides;
  // An empty name is the bare --purchases option. No value back means the option was taken; a
  // value is the message for the user. Settings taken one after another add up in the same
  // overrides.
  EXPECT_EQ(SetPurchaseOption("", "approve", overrides), std::nullopt);
  EXPECT_EQ(SetPurchaseOption("seconds", "0", overrides), std::nullopt);
  StoreSettings settings;
  overrides.ApplyTo(settings);
  EXPECT_EQ(settings.answer, SheetAnswer::kApprove);
  EXPECT_EQ(settings.answer_seconds, 0);
  // Choosing the player must actively clear the answer. The settings still hold approve from the
  // call above, so an override that was merely skipped would leave it there.
  EXPECT_EQ(SetPurchaseOption("", "player", overrides), std::nullopt);
  overrides.ApplyTo(settings);
  EXPECT_EQ(settings.answer, std::nullopt);

  // Restore is an answer a sheet can give, but not one that can be chosen here.
  EXPECT_EQ(SetPurchaseOption("", "restore", overrides),
            "--purchases restore: expected approve, cancel, fail or player");
  EXPECT_EQ(SetPurchaseOption("seconds", "-2", overrides),
            "--purchases-seconds -2: expected a number of seconds, 0 or more");
  // The number must take up the whole text; a digit with a unit behind it is refused.
  EXPECT_EQ(SetPurchaseOption("seconds", "2s", overrides),
            "--purchases-seconds 2s: expected a number");
  EXPECT_TRUE(SetPurchaseOption("delay", "1", overrides)->starts_with("unknown option"));
}

// Settings that do not fit the game stop it before it starts: a button that buys a product not
// on sale, a delivery by an operation the game does not have, a price on a label that is not
// there.
TEST(PurchaseConfigTest, TheRunnerRefusesSettingsThatDoNotFitTheGame) {
  const fs::path dir =
      fs::temp_directory_path() / ("outpost-purchases-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  fs::copy(fs::path(OUTPOST_SOURCE_DIR) / "assets", dir, fs::copy_options::recursive);
  std::string original;
  {
    std::ifstream in(dir / "purchases.json");
    std::stringstream buffer;
    buffer << in.rdbuf();
    original = buffer.str();
  }
  // Every call edits the original text, not the result of the call before, and writes it over the
  // copy. A piece of text that is no longer in the file fails the test, since without the edit the
  // runner would be given sound settings.
  auto refused = [&](std::vector<std::pair<std::string, std::string>> edits) {
    std::string text = original;
    for (const auto& [from, to] : edits) {
      const std::size_t at = text.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    std::ofstream(dir / "purchases.json") << text;
    sim::RunnerOptions options;
    options.scene = dir / "scene.json";
    std::ostringstream out, err;
    sim::Runner runner(options, out, err);
    EXPECT_EQ(runner.Start(), sim::kBadInput);
    return err.str();
  };
  const std::string boosts = (dir / "parts" / "boosts.json").string();
  const std::string file = (dir / "purchases.json").string();
  // Only the settings are renamed, so the button in boosts.json still buys fast_timer. The message
  // therefore points at the button, through the template that holds it, and not at purchases.json.
  std::string err = refused({{"\"id\": \"fast_timer\"", "\"id\": \"quick_timer\""}});
  EXPECT_NE(err.find(boosts + ": /objects/1 (template boost_row: /templates/boost_row/object/"
                              "children/4/button/actions/0): no product fast_timer on sale "
                              "(purchases.json sells: financial_manager, quick_timer)"),
            std::string::npos)
      << err;
  // Three separate faults in one start: an operation the component does not have, a label name
  // that is not in the scene, and an object that is there but has no label. All three must be
  // reported together, which the count further down confirms.
  err = refused({{"\"Boost.FINANCIAL_MANAGER\"", "\"Boost.DOUBLE\""},
                 {"\"FAST_TIMER_PRICE_RU\"", "\"NO_SUCH_LABEL\""},
                 {"\"FINANCIAL_MANAGER_PRICE_EN\"", "\"FINANCIAL_MANAGER_BUTTON\""}});
  EXPECT_NE(err.find(file + ": /products/0/deliver/0: component Boost has no operation DOUBLE"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(file + ": /products/0/price_labels/en: object FINANCIAL_MANAGER_BUTTON has "
                            "no label to show the price"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find(file + ": /products/1/price_labels/ru: no object named NO_SUCH_LABEL in the "
                            "scene"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("have 3 problems"), std::string::npos) << err;
  fs::remove_all(dir);
}

// The record and the store over it, as a front-end would make them.
class TestStoreTest : public ::testing::Test {
 protected:
  // One product of each kind, because the record treats them differently once they are delivered:
  // the consumable's entry goes, the one-time product's stays and means it is owned.
  TestStoreTest()
      : config_(ParsePurchaseConfig(SoundFile(R"([
          { "id": "coin", "kind": "consumable", "name": { "en": "Coin", "ru": "C" },
            "price": { "en": "$1", "ru": "1" }, "price_labels": { "en": "A", "ru": "B" },
            "deliver": ["Boost.FINANCIAL_MANAGER"] },
          { "id": "gem", "kind": "one-time", "name": { "en": "Gem", "ru": "G" },
            "price": { "en": "$2", "ru": "2" }, "price_labels": { "en": "A", "ru": "B" },
            "deliver": ["Boost.FAST_TIMER"] } ])"),
                                    "p.json")
                    .config) {}

  // The content passed in is what an earlier run would have left in the record. The clock hook
  // stands still at 0, and the default settings give no answer by themselves, so a sheet stays up
  // until the test calls Answer.
  TestStore& Make(StoreContent recorded = {}) {
    record_ = std::make_unique<MemoryStore>(std::move(recorded));
    StoreSettings settings;  // the player answers
    store_ = std::make_unique<TestStore>(
        config_, settings, *record_,
        TestStore::Hooks{[] { return 0.0; }, [this](bool up) { sheet_up_.push_back(up); }});
    return *store_;
  }

  PurchaseConfig config_;
  std::unique_ptr<MemoryStore> record_;
  // Built over config_ and record_, and declared after both so that it is destroyed before them.
  std::unique_ptr<TestStore> store_;
  std::vector<bool> sheet_up_;
};

StoredValue Int(std::int32_t i) {
  return {.type = StoredValue::Type::kInt, .i = i};
}

TEST_F(TestStoreTest, ARecordIsReadBackInOrderAndWhatItDoesNotKnowIsKept) {
  // A key is the transaction and the product, and the value is its state: 1 is approved but not
  // yet acknowledged, 2 is acknowledged. The 7 and the note are nothing the store knows, and they
  // must survive its writes.
  TestStore& store = Make({{"next-transaction", Int(3)},
                           {"test-10/coin", Int(1)},
                           {"test-9/gem", Int(2)},
                           {"test-2/coin", Int(1)},
                           {"test-4/gem", Int(7)},
                           {"a note", Int(5)}});
  // Order goes by number: compared as text, test-10 would come before test-2.
  EXPECT_EQ(store.Unacknowledged(),
            (std::vector<Purchase>{{"test-2", "coin"}, {"test-10", "coin"}}));
  EXPECT_TRUE(store.Owns("gem"));
  EXPECT_FALSE(store.Owns("coin"));  // a consumable is never owned
  // A number the record holds is never handed out again, whatever the counter says.
  store.Buy("coin");
  EXPECT_TRUE(store.Answer(SheetAnswer::kApprove));
  // The counter says 3, but test-10 is already in the record, so the new purchase gets 11 and the
  // counter moves on to 12.
  EXPECT_EQ(store.calls().back().call, "approve test-11 coin");
  store.Acknowledge("test-2");
  // The first call removed the consumable's entry, so the second finds no such transaction. It is
  // noted as unknown and changes nothing.
  store.Acknowledge("test-2");
  EXPECT_EQ(store.calls().back().call, "acknowledge test-2 unknown");
  EXPECT_EQ(record_->committed(), (StoreContent{{"next-transaction", Int(12)},
                                                {"test-10/coin", Int(1)},
                                                {"test-11/coin", Int(1)},
                                                {"test-9/gem", Int(2)},
                                                {"test-4/gem", Int(7)},
                                                {"a note", Int(5)}}));
}

TEST_F(TestStoreTest, ARecordThatCannotBeWrittenSellsNothing) {
  TestStore& store = Make();
  record_->set_fail_writes(true);
  store.Buy("gem");
  // True means that the sheet took the answer, not that the sale went through. The approval could
  // not be recorded, so it turns into a failure and nothing is owned or left to deliver.
  EXPECT_TRUE(store.Answer(SheetAnswer::kApprove));
  EXPECT_EQ(store.sheet().state, PurchaseSheet::State::kFailed);
  EXPECT_EQ(store.calls().back().call, "fail gem record-unwritable");
  EXPECT_FALSE(store.Owns("gem"));
  EXPECT_TRUE(store.Unacknowledged().empty());
  EXPECT_TRUE(store.Answer(SheetAnswer::kClose));
  // Once the record takes writes again, the same purchase goes through with the first number.
  record_->set_fail_writes(false);
  store.Buy("gem");
  EXPECT_TRUE(store.Answer(SheetAnswer::kApprove));
  // The failed attempt used up no number: the purchase is test-1 and the counter stands at 2.
  EXPECT_EQ(record_->committed(),
            (StoreContent{{"next-transaction", Int(2)}, {"test-1/gem", Int(1)}}));
  // One up and one down for each purchase. Going from the offer to the failed sheet is not a new
  // up, and the approval that went through takes its sheet down without a close.
  EXPECT_EQ(sheet_up_, (std::vector<bool>{true, false, true, false}));
}

TEST_F(TestStoreTest, EachSheetTakesOnlyItsOwnAnswers) {
  // The gem is already acknowledged in the record, so buying it brings up the owned sheet instead
  // of an offer.
  TestStore& store = Make({{"test-1/gem", Int(2)}});
  EXPECT_FALSE(store.Answer(SheetAnswer::kClose));  // no sheet
  store.Buy("gem");
  EXPECT_EQ(store.sheet().state, PurchaseSheet::State::kOwned);
  for (SheetAnswer a : {SheetAnswer::kApprove, SheetAnswer::kCancel, SheetAnswer::kFail}) {
    EXPECT_FALSE(store.Answer(a));
  }
  EXPECT_TRUE(store.Answer(SheetAnswer::kClose));
  // An offer takes approve, cancel or fail, but neither restore nor close. After the failure the
  // sheet that follows can only be closed, not approved after all.
  store.Buy("coin");
  EXPECT_FALSE(store.Answer(SheetAnswer::kRestore));
  EXPECT_FALSE(store.Answer(SheetAnswer::kClose));
  EXPECT_TRUE(store.Answer(SheetAnswer::kFail));
  EXPECT_EQ(store.sheet().state, PurchaseSheet::State::kFailed);
  EXPECT_FALSE(store.Answer(SheetAnswer::kApprove));
  EXPECT_TRUE(store.Answer(SheetAnswer::kClose));
  EXPECT_FALSE(store.sheet().up());
}

class FixedMetrics final : public render::TextMetrics {
 public:
  // A width that needs no font: half the pixel size for each byte, so 10 bytes at 20 px are 100
  // wide. The layout comes out the same on every machine.
  float Width(std::string_view text, int px, bool) override {
    return static_cast<float>(text.size()) * static_cast<float>(px) / 2;
  }
  float LineHeight(int px, bool) override { return static_cast<float>(px); }
};

// What the sheet draws is what it answers: a tap on the middle of each control gives that
// control's answer, on a letterboxed phone with the banner's band above the canvas too.
TEST_F(TestStoreTest, TheSheetAnswersWhereItsControlsAreDrawn) {
  TestStore& store = Make({{"test-1/gem", Int(2)}});
  const float band = render::AdLayer::kBannerHeight;
  // 1170 / 720 is 1.625 while 2532 / 1280 is about 1.98, so the width is the tighter side and some
  // of the screen's height is left over.
  const render::Viewport v = render::Viewport::Fit(720, 1280, 1170, 2532, band);
  // Without this gap the canvas and the screen would nearly line up, and the test could pass with
  // the offset handled wrongly.
  ASSERT_GT(v.y, band * v.scale);  // a letterbox above the band
  FixedMetrics metrics;
  struct Case {
    const char* product;
    std::optional<SheetAnswer> then;  // what leads from the offer to the sheet looked at
    SheetAnswer primary;
    std::optional<SheetAnswer> secondary;
  };
  // The three sheets in turn: an offer, a product already owned, and the notice after a cancel,
  // which has a single control and so no secondary answer.
  const Case cases[] = {{"coin", std::nullopt, SheetAnswer::kApprove, SheetAnswer::kCancel},
                        {"gem", std::nullopt, SheetAnswer::kRestore, SheetAnswer::kClose},
                        {"coin", SheetAnswer::kCancel, SheetAnswer::kClose, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    store.Buy(c.product);
    if (c.then) store.Answer(*c.then);
    render::DrawList list;
    render::PurchaseLayer::AddTo(list, v, metrics, store.sheet(), config_, 1, band);
    // Finds the drawn shape by its tag and taps its middle. The drawing is in screen pixels and
    // AnswerAt takes canvas coordinates, hence the way back through the viewport. The kApprove
    // passed in is what the offer's primary control gives; the other two sheets give their own
    // answers in spite of it.
    auto answer_at = [&](std::string_view tag) -> std::optional<SheetAnswer> {
      for (const render::DrawCommand& d : list.commands()) {
        if (d.tag != tag || d.kind != render::DrawCommand::Kind::kShape) continue;
        return render::PurchaseLayer::AnswerAt(store.sheet(), SheetAnswer::kApprove, v, band,
                                               v.ToCanvasX(d.rect.x + d.rect.w / 2),
                                               v.ToCanvasY(d.rect.y + d.rect.h / 2));
      }
      // Reported as a failure because no answer is also a proper result, the one expected from the
      // test mark.
      ADD_FAILURE() << tag << " is not drawn";
      return std::nullopt;
    };
    EXPECT_EQ(answer_at("PURCHASE_PRIMARY"), c.primary);
    if (c.secondary) {
      EXPECT_EQ(answer_at("PURCHASE_SECONDARY"), *c.secondary);
    }
    // The mark is drawn, but a tap on it must do nothing.
    EXPECT_EQ(answer_at("PURCHASE_TEST_MARK"), std::nullopt);
    // The dim reaches the bottom of the screen, letterbox and all.
    const render::DrawCommand& dim = list.commands().front();
    // It is the first command, so everything else on the sheet is drawn over it.
    EXPECT_EQ(dim.tag, "PURCHASE_DIM");
    EXPECT_FLOAT_EQ(dim.rect.y + dim.rect.h, 2532);
    EXPECT_FLOAT_EQ(dim.rect.y, 0);
    // Together these take down any of the three sheets. An offer refuses close, so it is cancelled
    // first and the notice that follows is closed; the owned sheet refuses the cancel and takes
    // the close.
    store.Answer(SheetAnswer::kCancel);
    store.Answer(SheetAnswer::kClose);
    // A sheet left up would spoil the cases after this one, so the test stops here.
    ASSERT_FALSE(store.sheet().up());
  }
}

TEST(PurchaseRecordPathTest, TheRecordSitsBesideTheSave) {
  // The new part goes in front of the last extension, so a.b.sqlite keeps its a.b; a name without
  // an extension gets .db.
  EXPECT_EQ(PurchaseRecordPath("/data/outpost/save.db"), "/data/outpost/save.purchases.db");
  EXPECT_EQ(PurchaseRecordPath("game"), "game.purchases.db");
  EXPECT_EQ(PurchaseRecordPath("/t/a.b.sqlite"), "/t/a.b.purchases.sqlite");
}

// The game is killed (SIGKILL, no destructor runs) right after the store approved a financial
// manager and before any frame delivered it. The files are then as the kill left them.
TEST(PurchaseKillTest, AKillBetweenApprovalAndDeliveryIsDeliveredOnceAtTheNextStart) {
  const fs::path dir =
      fs::temp_directory_path() / ("outpost-kill-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  sim::RunnerOptions options;
  options.scene = fs::path(OUTPOST_SOURCE_DIR) / "assets" / "scene.json";
  options.store = dir / "save.db";
  // Set before the fork, so the killed game and the later starts share the scene, the files and
  // the frame time. At 0.25 s a frame, the script's wait of 1 s is four frames.
  options.dt = 0.25;

  // The game runs in a process of its own, as the kill would otherwise take the test program with
  // it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The script's shot command is used as the place to die: it comes straight after the approval,
    // with no wait between them. The hook is set in the child's copy of the options, so the starts
    // further down do not have it.
    options.shot = [](sim::Runner&, std::string_view) { kill(getpid(), SIGKILL); };
    std::ostringstream out, err;
    sim::Runner runner(options, out, err);
    if (runner.Start() == sim::kOk) {
      // The balances are set and a second is played so that they reach the save before the
      // purchase is made.
      runner.RunScript(
          "set Clicker.CASH 3\nset Clicker.RP 5\nwait 1\n"
          "tap SHOP_BUTTON\ntap RESEARCH_TAB\ntap FINANCIAL_MANAGER_BUTTON\npurchase approve\nshot "
          "kill\n",
          "kill.sim");
    }
    // Leaves without running the rest of the test program in the child. The parent then sees a
    // normal exit instead of a signal, and its check fails.
    _exit(99);  // only if the kill did not come
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  {
    // The save has the balances of the last tick and no count; the record, the purchase.
    auto save = SqliteStore::Open(dir / "save.db", {}, nullptr);
    // Both stores live in this block so that they are closed before the runner opens the same
    // files again.
    auto record = SqliteStore::Open(dir / "save.purchases.db", {}, nullptr);
    ASSERT_TRUE(save && record);
    EXPECT_FALSE(save->HasKey("FINANCIAL_MANAGER_LVL"));
    EXPECT_EQ(save->GetFloat("CASH"), 3);
    // The transaction counter belongs to the record and must not turn up in the player's save.
    EXPECT_FALSE(save->HasKey("next-transaction"));
    // State 1 is approved and not acknowledged, which is what tells the next start that a delivery
    // is still owed.
    EXPECT_EQ(record->committed(),
              (StoreContent{{"next-transaction", Int(2)}, {"test-1/financial_manager", Int(1)}}));
  }
  // The first start has to deliver the purchase and the second must find nothing left to do, so
  // both have to meet the same expectations.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    std::ostringstream out, err;
    sim::Runner runner(options, out, err);
    ASSERT_EQ(runner.Start(), sim::kOk) << err.str();
    // 6 and 10 are twice the 3 and 5 that the script set. The level must be 1 in the game and in
    // the store, and the record must have lost the purchase but kept its counter, so that number 1
    // is not used again.
    EXPECT_EQ(runner.RunScript("expect Boost.FINANCIAL_MANAGER_LVL == 1\n"
                               "expect Clicker.CASH == 6\nexpect Clicker.RP == 10\n"
                               "expect store FINANCIAL_MANAGER_LVL == 1\n"
                               "expect at /purchase_record == {\"next-transaction\": 2}\n",
                               "after.sim"),
              sim::kOk)
        << err.str();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace outpost::engine
