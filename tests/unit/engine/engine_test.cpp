// The frame loop's contract: order of work in a frame, timed calls, game time, taps and keys.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/store/staged_store.h"

namespace outpost::engine {
namespace {

// Records what ran, and when, in one shared trace.
class Probe final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Probe";
  explicit Probe(std::vector<std::string>& trace) : trace_(trace) {}
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema& s) override {
    // The name given here is the text a timed call or a button action uses. ITEM_3 binds the
    // argument 3 to Item, so running it leaves item3 in the trace.
    s.Op<&Probe::A>("A");
    s.Op<&Probe::B>("B");
    s.Op<&Probe::Item>("ITEM_3", 3);
  }
  void Start() override { trace_.push_back("start"); }
  void Step() override {
    trace_.push_back("step");
    // The key is sampled inside the step because it counts as gone down for one frame only. While
    // the pointer is null nothing is sampled.
    if (key_seen_ != nullptr) *key_seen_ = Device().KeyWentDown(kResetKey);
  }
  void OnPause(bool paused) override { trace_.push_back(paused ? "pause" : "resume"); }
  void A() { trace_.push_back("A"); }
  void B() { trace_.push_back("B"); }
  void Item(int i) { trace_.push_back("item" + std::to_string(i)); }
  void Schedule(std::string_view op, double delay) { Calls().CallOnce(*this, op, delay); }
  void Repeat(std::string_view op, double first, double period) {
    Calls().CallRepeating(*this, op, first, period);
  }
  bool* key_seen_ = nullptr;

 private:
  std::vector<std::string>& trace_;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : device_(LocaleInfo{}), probe_(trace_) { registry_.Add(probe_); }
  // Start's own trace entries are dropped, so a test's expected list begins with its first frame.
  // Another call replaces the engine, and a reference from the call before must not be used after
  // that.
  Engine& Make(EngineOptions options = {}) {
    engine_ = std::make_unique<Engine>(scene_, registry_, store_, device_, options);
    engine_->Start();
    trace_.clear();
    return *engine_;
  }
  std::vector<std::string> trace_;
  Scene scene_;
  Registry registry_;
  MemoryStore store_;
  HostDevice device_;
  Probe probe_;
  // Declared last so that it is destroyed first, while the scene, registry, store and device it
  // was given still exist.
  std::unique_ptr<Engine> engine_;
};

TEST_F(EngineTest, DueCallsRunBeforeStepsInDueOrderThenAskedOrder) {
  Engine& engine = Make();
  // B is asked for before A at the same time, so an order by name would show. 0.25 and 0.5 are
  // exact in binary, so each call is due exactly at the end of a frame.
  probe_.Schedule("B", 0.5);
  probe_.Schedule("A", 0.5);
  probe_.Schedule("ITEM_3", 0.25);
  engine.Frame(0.25);
  EXPECT_EQ(trace_, (std::vector<std::string>{"item3", "step"}));
  trace_.clear();
  engine.Frame(0.25);
  EXPECT_EQ(trace_, (std::vector<std::string>{"B", "A", "step"}));
}

TEST_F(EngineTest, FixedFrameTimeGivesExactTimeAndRepeatsDoNotDrift) {
  Engine& engine = Make();
  probe_.Repeat("A", 1, 1);
  const double dt = 1.0 / 60.0;
  // 216,000 frames of 1/60 s make one hour. Calls due at 1, 2, ... 3600 give 3600 runs and leave
  // the next one due at 3601; a time that lagged slightly would lose the last run.
  for (int i = 0; i < 60 * 3600; ++i) engine.Frame(dt);
  EXPECT_DOUBLE_EQ(engine.time(), 60.0 * 3600 * dt);
  EXPECT_EQ(std::count(trace_.begin(), trace_.end(), "A"), 3600);
  ASSERT_EQ(engine.timed_calls().size(), 1u);
  EXPECT_DOUBLE_EQ(engine.timed_calls().Pending()[0].due, 3601.0);
}

TEST_F(EngineTest, FrameTimeIsCappedAndPausedFramesDoNothing) {
  Engine& engine = Make();
  // A frame of 5 s counts as 1/3 s, both in the game time and in the frame time that components
  // read.
  engine.Frame(5.0);
  EXPECT_DOUBLE_EQ(engine.time(), 1.0 / 3.0);
  EXPECT_FLOAT_EQ(engine.FrameTime(), 1.0f / 3.0f);
  engine.SetPaused(true);
  engine.SetPaused(true);  // no second notice
  engine.Frame(0.1);
  EXPECT_DOUBLE_EQ(engine.time(), 1.0 / 3.0);
  engine.SetPaused(false);
  EXPECT_EQ(trace_, (std::vector<std::string>{"step", "pause", "resume"}));
}

TEST_F(EngineTest, UnknownOperationIsAProgrammingErrorOrLoggedOnce) {
  Engine& strict = Make();
  EXPECT_THROW(probe_.Schedule("NOPE", 1), ProgrammingError);
  Engine& lenient = Make({.dev_mode = false, .strict = false});
  // Without strict the same unknown name, asked for twice, leaves one log line and queues nothing.
  probe_.Schedule("NOPE", 1);
  probe_.Schedule("NOPE", 2);
  EXPECT_EQ(device_.log().size(), 1u);
  EXPECT_EQ(lenient.timed_calls().size(), 0u);
  (void)strict;
}

TEST_F(EngineTest, ResetKeyReachesTheGameOnlyInDeveloperMode) {
  for (bool dev : {false, true}) {
    Engine& engine = Make({.dev_mode = dev});
    bool seen = false;
    probe_.key_seen_ = &seen;
    engine.KeyDown(kResetKey);
    EXPECT_FALSE(device_.KeyWentDown(kResetKey));  // not before the next frame
    engine.Frame(0.1);
    EXPECT_EQ(seen, dev);
    engine.Frame(0.1);
    EXPECT_FALSE(seen);  // only in the frame it went down
    // The flag is local to this pass of the loop while the probe outlives it, so the pointer is
    // cleared before the flag goes.
    probe_.key_seen_ = nullptr;
  }
}

TEST_F(EngineTest, TapRunsActionsInOrderUnlessHiddenOrSwitchedOff) {
  Engine& engine = Make();
  Node& panel = scene_.CreateNode("PANEL", nullptr);
  Node& button = scene_.CreateNode("BUTTON", &panel);
  Node& other = scene_.CreateNode("OTHER", nullptr);
  Button& b = button.AddButton();
  const ComponentEntry* entry = registry_.Find("Probe");
  b.actions = {{Action::Kind::kOperation, &probe_, entry->Operation("A")},
               {Action::Kind::kHide, nullptr, nullptr, &other},
               {Action::Kind::kOperation, &probe_, entry->Operation("B")}};
  EXPECT_TRUE(engine.Tap(button));
  EXPECT_EQ(trace_, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(other.active());

  trace_.clear();
  // The button itself stays active here; its hidden parent is enough to refuse the tap. The panel
  // is shown again before the next check, so that refusal can come only from the button being
  // switched off.
  panel.SetActive(false);
  EXPECT_FALSE(engine.Tap(button));
  panel.SetActive(true);
  b.SetInteractable(false);
  EXPECT_FALSE(engine.Tap(button));
  EXPECT_TRUE(trace_.empty());
}

}  // namespace
}  // namespace outpost::engine
