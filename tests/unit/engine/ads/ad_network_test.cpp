// The simulated ad network: what it serves and when, its notifications, the pause it puts the
// game in while a full-screen ad is up, and the settings it is made from.
#include "engine/ads/ad_network.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sim/runner.h"
#include "engine/ads/ad_settings.h"
#include "engine/engine.h"
#include "engine/store/staged_store.h"

#include "tests/support/temp_folder.h"

namespace outpost::engine {
namespace {

// The order matters: Initialise writes these names into the call record joined by commas, and the
// first test compares that line word for word. The Viewer component further down starts its
// network with the same list.
constexpr std::string_view kUnits[] = {"rewardedvideo", "interstitial", "offerwall", "banner"};

// A handler target that counts its calls, and can add a handler while it is being called.
class Listener final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Listener";
  std::string_view TypeName() const override { return kTypeName; }
  void Describe(Schema&) override {}
  int calls = 0;
};

class AdNetworkTest : public ::testing::Test {
 protected:
  // Replaces the fixture's network with a new one, so a reference from an earlier Make dangles
  // once this is called again. The traces in invoked_ and full_screen_ are not cleared and carry
  // on across networks. The default key is well formed, nine lowercase hexadecimal digits, so a
  // test that passes only settings gets a network that serves ads.
  AdNetwork& Make(AdSettings settings = {}, std::string_view key = "0123456ab") {
    network_ = std::make_unique<AdNetwork>(
        settings, AdNetwork::Hooks{[this] { return now_; },
                                   [this](Component& target, std::string_view operation) {
                                     // The hook writes down "TypeName.operation" and runs nothing
                                     // on the target, which is why Listener can leave Describe
                                     // empty. Two listeners leave the same text, so a test tells
                                     // them apart only by the number and order of entries.
                                     invoked_.push_back(std::string(target.TypeName()) + "." +
                                                        std::string(operation));
                                     // Runs while the network is still in the middle of a
                                     // delivery, which lets a test change the handler list at that
                                     // very moment.
                                     if (on_invoke_) on_invoke_();
                                   },
                                   [this](bool showing) { full_screen_.push_back(showing); }});
    network_->Initialise(key, kUnits);
    return *network_;
  }
  // Takes only the text of each recorded call, oldest first. The time stays behind in
  // network_->calls(), where the tests that need it read it directly.
  std::vector<std::string> Calls() const {
    std::vector<std::string> out;
    for (const AdCall& c : network_->calls()) out.push_back(c.call);
    return out;
  }

  // The clock the network reads when it stamps a call. It is separate from Advance: loads and ads
  // progress by the seconds given to Advance, while this value moves only when a test assigns it.
  double now_ = 0;
  std::unique_ptr<AdNetwork> network_;
  std::vector<std::string> invoked_;
  std::vector<bool> full_screen_;
  std::function<void()> on_invoke_;
  Listener listener_;
};

// The load takes 2 seconds, so it is not ready after 1.5 and is ready after another 0.5. The ad
// then runs for 5: after 4.75 there is 0.25 left, and the next 0.25 closes it. These fractions are
// exact in binary, so the remaining times can be compared with plain equality.
TEST_F(AdNetworkTest, AnInterstitialShowsOnlyOnceLoadedThenNotifiesAndClosesByItself) {
  AdNetwork& ads = Make({.interstitial_load = 2, .interstitial_length = 5});
  ads.AddInterstitialOpenedHandler(listener_, "OPENED");
  ads.ShowInterstitial();  // nothing asked for yet
  ads.LoadInterstitial();
  ads.Advance(1.5);
  ads.ShowInterstitial();  // still loading
  ads.Advance(0.5);
  now_ = 7;
  ads.ShowInterstitial();
  EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::kInterstitial);
  EXPECT_EQ(ads.overlay().remaining, 5);
  EXPECT_EQ(full_screen_, (std::vector<bool>{true}));
  EXPECT_TRUE(invoked_.empty());  // notifications wait for the next frame
  ads.ShowInterstitial();         // one at a time

  ads.Advance(4.75);
  EXPECT_EQ(ads.FullScreenRemaining(), 0.25);
  ads.Advance(0.25);
  EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::kNone);
  EXPECT_EQ(full_screen_, (std::vector<bool>{true, false}));
  ads.DeliverQueued();
  // The second delivery must add nothing: the first one emptied the queue, so "Listener.OPENED"
  // appears once.
  ads.DeliverQueued();
  EXPECT_EQ(invoked_, (std::vector<std::string>{"Listener.OPENED"}));
  ads.ShowInterstitial();  // the load was used up
  EXPECT_EQ(Calls(),
            (std::vector<std::string>{
                "initialise 0123456ab rewardedvideo,interstitial,offerwall,banner",
                "add-handler interstitial-opened Listener.OPENED", "show-interstitial not-ready",
                "load-interstitial", "show-interstitial not-ready", "show-interstitial opened",
                "show-interstitial busy", "show-interstitial not-ready"}));
  // Entry 5 is "show-interstitial opened", after the initialise, the added handler, the early
  // show, the load and the show during loading. It is the first call made after now_ was set to 7,
  // which proves that the stamp comes from the clock hook and not from Advance.
  EXPECT_EQ(ads.calls()[5].time, 7);
}

TEST_F(AdNetworkTest, ThePlayerMayCloseAnInterstitialButNotAVideo) {
  AdNetwork& ads = Make({.interstitial_load = 0, .rewarded_length = 30});
  ads.AddRewardedVideoEndedHandler(listener_, "ENDED");
  ads.LoadInterstitial();
  // Even a load of zero seconds is completed by Advance and not by LoadInterstitial, so a step of
  // zero is needed before the ad can show.
  ads.Advance(0);
  ads.ShowInterstitial();
  ads.CloseInterstitial();
  EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::kNone);
  ads.ShowRewardedVideo();
  // The same call that closed the interstitial leaves the video up. Closing early would otherwise
  // skip the part the player has to watch before the ENDED notification is earned.
  ads.CloseInterstitial();
  EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::kRewardedVideo);
  ads.Advance(29.5);
  ads.DeliverQueued();
  EXPECT_TRUE(invoked_.empty());  // not before the video has played to its end
  EXPECT_EQ(ads.overlay().remaining, 0.5);
  ads.Advance(0.5);
  ads.DeliverQueued();
  EXPECT_EQ(invoked_, (std::vector<std::string>{"Listener.ENDED"}));
  // One true and false pair for each ad: the interstitial the player closed and the video that ran
  // out both release the full-screen state exactly once.
  EXPECT_EQ(full_screen_, (std::vector<bool>{true, false, true, false}));
}

// With no length there is no later Advance to end the ad, so the show call itself has to report
// both the opening and the closing. The notifications still wait in the queue, and they come out
// in the order the ads were shown.
TEST_F(AdNetworkTest, AZeroLengthAdOpensAndClosesAtOnce) {
  AdNetwork& ads = Make({.interstitial_load = 0, .interstitial_length = 0, .rewarded_length = 0});
  ads.AddInterstitialOpenedHandler(listener_, "OPENED");
  ads.AddRewardedVideoEndedHandler(listener_, "ENDED");
  ads.LoadInterstitial();
  ads.Advance(0);
  ads.ShowInterstitial();
  ads.ShowRewardedVideo();
  EXPECT_EQ(ads.overlay().kind, AdOverlay::Kind::kNone);
  EXPECT_EQ(full_screen_, (std::vector<bool>{true, false, true, false}));
  ads.DeliverQueued();
  EXPECT_EQ(invoked_, (std::vector<std::string>{"Listener.OPENED", "Listener.ENDED"}));
}

TEST_F(AdNetworkTest, AnUnavailableVideoAndAnUnknownKeyServeNothing) {
  AdNetwork& unavailable = Make({.rewarded_available = false});
  EXPECT_FALSE(unavailable.IsRewardedVideoAvailable());
  unavailable.ShowRewardedVideo();
  EXPECT_EQ(unavailable.overlay().kind, AdOverlay::Kind::kNone);
  EXPECT_EQ(Calls().back(), "show-rewarded unavailable");

  // Each key breaks the rule in its own way: empty, upper-case letters, eight digits, ten digits,
  // and nine characters of which the last is not hexadecimal.
  for (std::string_view key : {"", "0123456AB", "0123456a", "0123456abc", "0123456ag"}) {
    AdNetwork& refused = Make({.interstitial_load = 0}, key);
    refused.LoadBanner(BannerSize::kStandard, BannerPosition::kTop);
    refused.LoadInterstitial();
    refused.Advance(1);
    refused.ShowInterstitial();
    refused.ShowRewardedVideo();
    EXPECT_FALSE(refused.IsRewardedVideoAvailable());
    EXPECT_FALSE(refused.overlay().banner);
    // full_screen_ is shared by all the networks made in this test, so an ad opened under an
    // earlier key would fail here too. The key is printed to tell the rounds apart.
    EXPECT_TRUE(full_screen_.empty()) << key;
    EXPECT_TRUE(Calls().front().ends_with(" bad-key"));
    // Index 2 follows the initialise and the banner load. The refused key leaves the network
    // uninitialised, and later calls are still recorded with that reason.
    EXPECT_EQ(Calls()[2], "load-interstitial not-initialised");
  }
}

TEST_F(AdNetworkTest, EachNotificationCallsEachHandlerOnceHoweverOftenItWasAdded) {
  AdNetwork& ads = Make();
  Listener other;
  // Adding the same target and operation a hundred times must leave one handler for each
  // notification, so a game may add its handlers in every frame without being called more often.
  for (int frame = 0; frame < 100; ++frame) {
    ads.AddRewardedVideoEndedHandler(listener_, "ENDED");
    ads.AddInterstitialOpenedHandler(listener_, "OPENED");
  }
  // A handler is known by its target object as well as its operation. This listener has the same
  // type name and operation as the first but is another object, so it counts as a new handler; the
  // next line is new by its operation alone.
  ads.AddRewardedVideoEndedHandler(other, "ENDED");
  ads.AddRewardedVideoEndedHandler(listener_, "ALSO");
  // A handler that adds handlers while it runs: the new ones hear only later notifications.
  on_invoke_ = [&] { ads.AddRewardedVideoEndedHandler(listener_, "LATE"); };
  ads.Deliver(AdNotification::kRewardedVideoEnded);
  on_invoke_ = nullptr;
  EXPECT_EQ(invoked_,
            (std::vector<std::string>{"Listener.ENDED", "Listener.ENDED", "Listener.ALSO"}));
  invoked_.clear();
  ads.Deliver(AdNotification::kRewardedVideoEnded);
  // The three handlers from before plus LATE. LATE was asked for during each of the three earlier
  // calls and was still added once. That makes five additions that took effect: ENDED and OPENED
  // on listener_, ENDED on other, then ALSO and LATE.
  EXPECT_EQ(invoked_.size(), 4u);
  // Only additions that changed something are in the record.
  EXPECT_EQ(Calls().size(), 1u + 5u);
}

TEST_F(AdNetworkTest, LoadsFillAsTheSeedDecides) {
  // Plays 64 rounds on a new network and returns one character for each, 'x' where the load was
  // filled. Making the network again restarts the random sequence from the seed, so two runs with
  // equal arguments can be compared as strings.
  auto outcomes = [&](std::uint64_t seed, double fill) {
    AdNetwork& ads = Make({.interstitial_load = 0, .interstitial_fill = fill, .seed = seed});
    std::string out;
    for (int i = 0; i < 64; ++i) {
      ads.LoadInterstitial();
      ads.Advance(0);
      ads.ShowInterstitial();
      out += ads.overlay().kind == AdOverlay::Kind::kInterstitial ? 'x' : '.';
      // An ad left open would make the next show answer busy and spoil the following round. When
      // the load was not filled there is nothing to close.
      ads.CloseInterstitial();
    }
    return out;
  };
  EXPECT_EQ(outcomes(1, 1), std::string(64, 'x'));
  EXPECT_EQ(outcomes(1, 0), std::string(64, '.'));
  // A fill of 1 and of 0 gives the same result whatever is drawn, so only a share in between can
  // show that the seed matters. Both characters must occur, or equal strings would prove little.
  const std::string half = outcomes(7, 0.5);
  EXPECT_EQ(outcomes(7, 0.5), half);
  EXPECT_NE(outcomes(8, 0.5), half);
  EXPECT_NE(half.find('x'), std::string::npos);
  EXPECT_NE(half.find('.'), std::string::npos);
}

TEST_F(AdNetworkTest, TheRecordKeepsTheLatestCalls) {
  AdNetwork& ads = Make();
  // With the initialise made in Make this records kCallLimit + 11 calls, so the oldest 11 drop
  // out: the initialise and the pauses stamped 0 to 9. The first one kept is therefore stamped 10.
  // The last i is kCallLimit + 9, and the expected "pause false" holds because the limit is even.
  for (std::size_t i = 0; i < AdNetwork::kCallLimit + 10; ++i) {
    now_ = static_cast<double>(i);
    ads.SetPaused(i % 2 == 0);
  }
  ASSERT_EQ(ads.calls().size(), AdNetwork::kCallLimit);
  EXPECT_EQ(ads.calls().back().time, AdNetwork::kCallLimit + 9);
  EXPECT_EQ(ads.calls().back().call, "pause false");
  EXPECT_FALSE(ads.paused());
  // Oldest first across the place where the record wrapped round.
  EXPECT_EQ(ads.calls().front().time, 10);
  double last = -1;
  std::size_t seen = 0;
  for (const AdCall& c : ads.calls()) {
    // last starts at -1, so the first entry, stamped 10, is 11 further on; after that each stamp
    // is one more than the one before. A gap or a swap at the wrap would break this.
    EXPECT_EQ(c.time, last + (seen == 0 ? 11 : 1));
    EXPECT_EQ(c.call, static_cast<std::size_t>(c.time) % 2 == 0 ? "pause true" : "pause false");
    last = c.time;
    ++seen;
  }
  EXPECT_EQ(seen, AdNetwork::kCallLimit);
}

// The network inside the engine: a full-screen ad pauses the game as leaving the app would.
class Viewer final : public Component {
 public:
  static constexpr std::string_view kTypeName = "Viewer";
  explicit Viewer(std::vector<std::string>& trace) : trace_(trace) {}
  std::string_view TypeName() const override { return kTypeName; }
  // The names registered here are how others reach the methods: the network calls ENDED when a
  // video has finished, and the tests start a video through Engine::Call with WATCH.
  void Describe(Schema& s) override {
    s.Op<&Viewer::Ended>("ENDED");
    s.Op<&Viewer::Watch>("WATCH");
  }
  void Start() override {
    Ads().Initialise("00000000f", kUnits);
    Ads().AddRewardedVideoEndedHandler(*this, "ENDED");
  }
  void Step() override { trace_.push_back("step"); }
  void OnPause(bool paused) override { trace_.push_back(paused ? "pause" : "resume"); }
  void Ended() { trace_.push_back("ended"); }
  void Watch() { Ads().ShowRewardedVideo(); }

 private:
  std::vector<std::string>& trace_;
};

class AdPauseTest : public ::testing::Test {
 protected:
  AdPauseTest() : device_(LocaleInfo{}), viewer_(trace_) { registry_.Add(viewer_); }
  Engine& Make() {
    engine_ = std::make_unique<Engine>(scene_, registry_, store_, device_,
                                       EngineOptions{.ads = {.rewarded_length = 1}});
    engine_->Start();
    return *engine_;
  }
  // trace_ stands before viewer_, which keeps a reference to it, and engine_ stands last, so it is
  // destroyed before the scene, registry, store, device and viewer it was built from. Keep this
  // order when adding members.
  std::vector<std::string> trace_;
  Scene scene_;
  Registry registry_;
  MemoryStore store_;
  HostDevice device_;
  Viewer viewer_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(AdPauseTest, AVideoStopsGameTimeAndItsEndArrivesAtTheStartOfTheNextFrame) {
  Engine& engine = Make();
  engine.Frame(0.25);
  engine.Call(viewer_, "WATCH");
  EXPECT_TRUE(engine.paused());
  // A front-end that keeps calling Frame gives the time to the network alone.
  engine.Frame(0.25);
  engine.Frame(0.25);
  EXPECT_EQ(engine.time(), 0.25);
  EXPECT_EQ(engine.ads().overlay().remaining, 0.5);
  // PassTime returns how much of the given time passed while the game was paused. The video had
  // 0.5 left of its 1 second, so only 0.5 of the 2 is used, and the game resumes at that point.
  EXPECT_EQ(engine.PassTime(2), 0.5);
  EXPECT_FALSE(engine.paused());
  EXPECT_EQ(trace_, (std::vector<std::string>{"step", "pause", "resume"}));
  engine.Frame(0.25);
  EXPECT_EQ(trace_, (std::vector<std::string>{"step", "pause", "resume", "ended", "step"}));
  EXPECT_EQ(engine.time(), 0.5);
}

// The video and the app being away are two separate reasons to pause. The component hears "pause"
// when the first begins and "resume" when the last is gone, not once for each.
TEST_F(AdPauseTest, LeavingTheAppDuringAVideoPausesTheGameOnce) {
  Engine& engine = Make();
  engine.Call(viewer_, "WATCH");
  engine.SetPaused(true);
  // The video ends while the app is away; the game stays paused until the player is back.
  EXPECT_EQ(engine.PassTime(5), 5);
  EXPECT_TRUE(engine.paused());
  engine.SetPaused(false);
  EXPECT_FALSE(engine.paused());
  // "ended" is absent because the notification waits for the next Frame, and no frame has run
  // here.
  EXPECT_EQ(trace_, (std::vector<std::string>{"pause", "resume"}));

  engine.Call(viewer_, "WATCH");
  engine.SetPaused(true);
  engine.SetPaused(false);  // back while the video still plays
  EXPECT_TRUE(engine.paused());
  // This time only the video holds the game, so its 1 second is all that is used of the 5.
  EXPECT_EQ(engine.PassTime(5), 1);
  EXPECT_FALSE(engine.paused());
}

// The settings file and the runner's options.
struct ConfigCase {
  const char* name;
  const char* text;
  // Null means the variable is not set. When it is set it takes the place of the file's key, and a
  // malformed value is reported under the variable's own name.
  const char* environment;
  // The messages in the exact order they must come, none for valid input. Unknown keys of an
  // object are reported before the faults in its known settings. An interstitial length of 0 draws
  // no message, while a load time of -1 does.
  std::vector<std::string> problems;
};

TEST(AdConfigTest, TheFileAndTheVariableAreCheckedWhole) {
  const std::vector<ConfigCase> cases = {
      {"the key alone", R"({ "app_key": "00ff00ff0" })", nullptr, {}},
      {"comments and every setting",
       R"({ // test key
          "app_key": "abcdef012",
          "interstitial": { "load_seconds": 0, "fill": 0.5, "seconds": 3 },
          "rewarded": { "available": false, "seconds": 12.5 } })",
       nullptr,
       {}},
      {"the variable wins", R"({ "app_key": "00ff00ff0" })", "123456789", {}},
      {"the variable alone", R"({})", "123456789", {}},
      {"no key anywhere",
       R"({})",
       nullptr,
       {"ads.json: no \"app_key\" (nor OUTPOST_AD_APP_KEY set)"}},
      {"an upper-case key",
       R"({ "app_key": "00FF00FF0" })",
       nullptr,
       {"ads.json: /app_key: the application key must be 9 lowercase hexadecimal digits, got "
        "\"00FF00FF0\""}},
      {"a number for a key",
       R"({ "app_key": 123456789 })",
       nullptr,
       {"ads.json: /app_key: the application key must be 9 lowercase hexadecimal digits, got "
        "123456789"}},
      {"a short variable",
       R"({ "app_key": "00ff00ff0" })",
       "1234",
       {"OUTPOST_AD_APP_KEY: the application key must be 9 lowercase hexadecimal digits, got "
        "\"1234\""}},
      {"a variable with line breaks, shown on one line",
       R"({ "app_key": "00ff00ff0" })",
       "12\r\n34\t\"\x01",
       {"OUTPOST_AD_APP_KEY: the application key must be 9 lowercase hexadecimal digits, got "
        "\"12\\r\\n34\\t\\\"\\x01\""}},
      {"every fault at once",
       R"({ "app_key": "00ff00ff0", "banner": true,
            "interstitial": { "fill": 2, "seconds": 0, "load_seconds": -1, "lenght": 1 },
            "rewarded": { "available": "yes", "seconds": "30", "avaliable": true } })",
       nullptr,
       {"ads.json: /banner: unknown key \"banner\" (known: app_key, interstitial, rewarded)",
        "ads.json: /interstitial/lenght: unknown key \"lenght\" (known: load_seconds, fill, "
        "seconds)",
        "ads.json: /interstitial/load_seconds: expected a number of seconds, 0 or more",
        "ads.json: /interstitial/fill: expected a share from 0 to 1",
        "ads.json: /rewarded/avaliable: unknown key \"avaliable\"; did you mean \"available\"? "
        "(known: available, seconds)",
        "ads.json: /rewarded/available: expected true or false, got a string",
        "ads.json: /rewarded/seconds: expected a number, got a string"}},
      {"not JSON",
       "{ \"app_key\": }",
       nullptr,
       {"ads.json: not valid JSON: line 1, column 14: syntax error while parsing value - "
        "unexpected '}'; expected '[', '{', or a literal"}},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.name);
    AdConfigResult result = ParseAdConfig(c.text, "ads.json", c.environment);
    std::vector<std::string> problems;
    for (const Problem& p : result.problems) problems.push_back(p.ToString());
    EXPECT_EQ(problems, c.problems);
  }
  // These checks pick their rows by position: 1 is the file with every setting, 2 the one where
  // the variable wins. New rows belong after them.
  AdConfigResult full = ParseAdConfig(cases[1].text, "ads.json", nullptr);
  EXPECT_EQ(full.config.app_key, "abcdef012");
  EXPECT_EQ(full.config.network.interstitial_load, 0);
  EXPECT_EQ(full.config.network.interstitial_fill, 0.5);
  EXPECT_EQ(full.config.network.interstitial_length, 3);
  EXPECT_FALSE(full.config.network.rewarded_available);
  EXPECT_EQ(full.config.network.rewarded_length, 12.5);
  EXPECT_EQ(ParseAdConfig(cases[2].text, "ads.json", "123456789").config.app_key, "123456789");
}

TEST(AdConfigTest, RunnerOptionsReplaceTheFilesSettings) {
  // Starts with nothing set, and ApplyTo changes only what an option has set: the interstitial
  // length of 9, which no option names, comes through untouched.
  AdOverrides overrides;
  EXPECT_EQ(SetAdOption("rewarded", "unavailable", overrides), std::nullopt);
  EXPECT_EQ(SetAdOption("video-seconds", "2.5", overrides), std::nullopt);
  EXPECT_EQ(SetAdOption("fill", "0", overrides), std::nullopt);
  AdSettings settings;
  settings.interstitial_length = 9;
  overrides.ApplyTo(settings);
  EXPECT_FALSE(settings.rewarded_available);
  EXPECT_EQ(settings.rewarded_length, 2.5);
  EXPECT_EQ(settings.interstitial_fill, 0);
  EXPECT_EQ(settings.interstitial_length, 9);

  EXPECT_EQ(SetAdOption("rewarded", "maybe", overrides),
            "--ads-rewarded maybe: expected available or unavailable");
  EXPECT_EQ(SetAdOption("fill", "1.5", overrides), "--ads-fill 1.5: expected a share from 0 to 1");
  // The whole text has to be a number, so "5s" is refused and not read as 5. "inf" does read as a
  // number, and fails the range check after it with a different message.
  EXPECT_EQ(SetAdOption("interstitial-seconds", "5s", overrides),
            "--ads-interstitial-seconds 5s: expected a number");
  EXPECT_EQ(SetAdOption("video-seconds", "inf", overrides),
            "--ads-video-seconds inf: expected a number of seconds, 0 or more");
  EXPECT_TRUE(SetAdOption("banner", "1", overrides)->starts_with("unknown option --ads-banner"));
}

TEST(AdConfigTest, TheRunnerDoesNotStartOnAMalformedKey) {
  namespace fs = std::filesystem;
  const testing::TempFolder folder("outpost-ads");
  const fs::path& dir = folder.path();
  fs::copy(fs::path(OUTPOST_SOURCE_DIR) / "assets", dir, fs::copy_options::recursive);
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the runner reads it. It is written after the copy because an ads.json among the assets
  // would otherwise replace it.
  std::ofstream(dir / "ads.json") << R"({ "app_key": "not-a-key" })";
  sim::RunnerOptions options;
  options.scene = dir / "scene.json";
  std::ostringstream out, err;
  sim::Runner runner(options, out, err);
  EXPECT_EQ(runner.Start(), sim::kBadInput);
  EXPECT_NE(err.str().find((dir / "ads.json").string() + ": /app_key: the application key"),
            std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace outpost::engine
