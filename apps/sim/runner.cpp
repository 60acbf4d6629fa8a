// The runner itself: the game started and restarted over its store, frames and waits, and the
// loop over a script's lines (each run through the command table in commands.cpp).
#include "apps/sim/runner.h"

#include <cmath>
#include <vector>

#include "apps/sim/step.h"
#include "engine/printable.h"
#include "engine/store/sqlite_store.h"
#include "platform/number_text.h"

namespace outpost::sim {

// Opens nothing: the store and the session are null until Start has succeeded, and the other calls
// dereference them. The streams are kept by reference and must outlive the runner.
Runner::Runner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

// Members are destroyed in reverse order of declaration, so the session goes before the settings
// and the stores it was given. Keep that order when adding members to the class.
Runner::~Runner() = default;

// The session is tested at each report, not when the callback is made, because a report may come
// while a store is being opened and no game exists yet. The callback holds `this`, so it must not
// outlive the runner.
engine::StoreReport Runner::StoreReporter() {
  return [this](const std::string& message) {
    err_ << "outpost-sim: " << message << "\n";
    if (session_) session_->device().DebugLog(message);
  };
}

// Serves the first start and, through Restart, a restart over a store file. In memory it makes
// empty stores, which is why Restart takes another way there.
int Runner::Start() {
  const engine::StoreReport report = StoreReporter();
  if (options_.store) {
    store_ = engine::SqliteStore::Open(*options_.store, report, app::SavedRowCheck());
    record_ = engine::SqliteStore::Open(engine::PurchaseRecordPath(*options_.store), report);
  } else {
    store_ = std::make_unique<engine::MemoryStore>(engine::StoreContent{}, report);
    record_ = std::make_unique<engine::MemoryStore>(engine::StoreContent{}, report);
  }
  if (options_.settings) {
    // Read again at every start, as the game reads its file.
    settings_.reset();
    // The settings were dropped just above because they were built over the old file object, which
    // this assignment destroys.
    settings_file_ = std::make_unique<engine::SettingsFile>(*options_.settings);
    settings_ = std::make_unique<engine::StoredSettings>(*settings_file_, report);
  } else if (!settings_) {
    // Made once only: a restart over a store file comes through here again and must find the
    // player's settings as they were.
    settings_ = std::make_unique<engine::MemorySettings>();
  }
  return Boot();
}

// Makes a new session over the stores and settings already in place, so all three must exist
// before the call. The session gets them as references and plain pointers, while the runner keeps
// ownership.
int Runner::Boot() {
  app::SessionOptions options;
  options.scene = options_.scene;
  options.locale = {options_.system_language, options_.decimal};
  options.engine.dev_mode = options_.dev;
  options.engine.strict = true;
  options.ads = options_.ads;
  options.purchases = options_.purchases;
  options.purchase_record = record_.get();
  options.settings = settings_.get();
  options.seed = options_.seed;
  std::vector<engine::Problem> problems;
  session_ = app::Session::Create(options, *store_, &problems);
  if (!session_) {
    for (const auto& p : problems) err_ << p.ToString() << "\n";
    err_ << "outpost-sim: the scene and its ad and purchase settings have " << problems.size()
         << (problems.size() == 1 ? " problem" : " problems") << "; the game does not start\n";
    return kBadInput;
  }
  // Each new session has to be given the host again. The clipboard itself belongs to the runner,
  // so a copied code outlives a restart.
  session_->settings_panel().SetHost(&clipboard_);
  if (!options_.apart.empty()) {
    apart_ = std::make_unique<ApartCheck>(options_.apart);
    const std::vector<std::string> unknown = apart_->Unknown(session_->scene());
    if (!unknown.empty()) {
      err_ << "outpost-sim: --apart: no object named " << unknown.front() << " in the scene\n";
      return kBadInput;
    }
  }
  if (options_.made) options_.made(*this);
  try {
    session_->engine().Start();
  } catch (const engine::ProgrammingError& e) {
    err_ << "outpost-sim: fault in the game at start-up: " << e.what() << "\n";
    return kGameFault;
  }
  return kOk;
}

int Runner::Restart() {
  // A kill: nothing staged survives, only what the store committed.
  session_.reset();
  // Both files are closed before Start opens them again. In memory, the committed content is taken
  // out before the stores go and put into new ones, then Boot is called directly, since Start
  // would replace them with empty stores.
  if (options_.store) {
    store_.reset();
    record_.reset();
  } else {
    auto committed = store_->committed();
    auto recorded = record_->committed();
    store_.reset();
    record_.reset();
    store_ = std::make_unique<engine::MemoryStore>(std::move(committed), StoreReporter());
    record_ = std::make_unique<engine::MemoryStore>(std::move(recorded), StoreReporter());
    return Boot();
  }
  return Start();
}

// Runs after a script line rather than inside the panel's callback, because Restart destroys the
// session that the panel belongs to. The request is cleared before the restart, so the next line
// does not import it again. A failed restart is thrown as a refusal with its own exit code.
void Runner::FinishImport() {
  if (!clipboard_.replacing) return;
  const save::SaveSnapshot snapshot = std::move(*clipboard_.replacing);
  clipboard_.replacing.reset();
  save::ReplaceSave(snapshot, *store_);
  if (const int code = Restart()) Refuse("the game did not start again", code);
}

// Stops early once the engine pauses and does not say so: a caller that needs to know compares
// engine.frame() before and after, as Wait does.
void Runner::RunFrames(std::uint64_t count) {
  auto& engine = session_->engine();
  for (std::uint64_t i = 0; i < count && !engine.paused(); ++i) {
    engine.Frame(options_.dt);
    CheckApart();
  }
}

void Runner::CheckApart() {
  if (!apart_) return;
  const std::string overlap = apart_->Check(*session_);
  if (overlap.empty()) return;
  const auto& engine = session_->engine();
  char time[numtext::kMaxShortest];
  // Narrowing to float drops the tail a double can carry from adding up frame times:
  // 0.30000000000000004 becomes the same float as 0.3.
  const std::size_t n = numtext::WriteShortest(static_cast<float>(engine.time()), time);
  Refuse("expected the --apart objects apart, got at frame " + std::to_string(engine.frame()) +
             " (" + std::string(time, n) + " s) " + overlap,
         kExpectFailed);
}

int Runner::Autoplay(const AutoplayOptions& options) {
  sim::Autoplay bot(*session_, options, out_);
  auto& engine = session_->engine();
  const double end = options.hours * 3600;
  try {
    // Added frame times may end a hair short of `end`, and without the tolerance that would cost
    // one more frame. Half an hour gives an `end` of 1800 s, counted from the game's start and not
    // from this call.
    while (engine.time() < end - engine::TimedCalls::kTolerance) {
      bot.BeforeFrame();
      // While a video or an interstitial plays, its time passes for the network alone.
      if (engine.paused()) {
        engine.PassTime(options_.dt);
      } else {
        engine.Frame(options_.dt);
        CheckApart();
      }
      bot.AfterFrame();
    }
  } catch (const engine::ProgrammingError& e) {
    err_ << "outpost-sim: fault in the game during autoplay: " << e.what() << "\n";
    return kGameFault;
  } catch (const Refusal& refusal) {
    err_ << "outpost-sim: during autoplay: " << refusal.message << "\n";
    return refusal.code;
  }
  std::string error;
  // Reached only when the whole time was played, since a fault or a refusal has already returned.
  if (!bot.Finish(&error)) {
    err_ << "outpost-sim: --autoplay-csv: " << error << "\n";
    return kBadInput;
  }
  return kOk;
}

// Time goes to frames or, during a pause, to PassTime, until it is used up. Frames are whole, so
// the wait rounds up: at a dt of 0.25, 1.1 s takes 5 frames. Taking the tolerance off first keeps
// a rounding error in 1.0 s from asking for a fifth frame.
void Runner::Wait(double seconds) {
  auto& engine = session_->engine();
  const double tolerance = engine::TimedCalls::kTolerance;
  double left = seconds;
  while (left > tolerance) {
    if (engine.paused()) {
      left -= engine.PassTime(left);
      // Goes no further while the pause lasts; looping on could spin for ever if PassTime used up
      // no time.
      if (engine.paused()) return;
      continue;
    }
    // A full-screen ad may open during these frames; the rest of the wait then goes to it.
    const auto count = static_cast<std::uint64_t>(std::ceil((left - tolerance) / options_.dt));
    const std::uint64_t before = engine.frame();
    RunFrames(count);
    const std::uint64_t ran = engine.frame() - before;
    if (ran == count) return;
    // Fewer frames ran because the engine paused. With a dt of 0.25 and 1.0 s asked, a pause after
    // 2 frames leaves 0.5 s for PassTime on the next turn.
    left -= static_cast<double>(ran) * options_.dt;
  }
}

// Blank and comment lines count too, so the number in a message is the line's place in the file.
// The first line that fails ends the script with its code. A last line without a newline still
// runs.
int Runner::RunScript(std::string_view text, const std::string& file) {
  std::size_t number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    // '#' starts a comment, except inside a quoted text.
    bool quoted = false;
    std::size_t cut = raw.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // A backslash inside quotes takes the next character with it, so in "a\"#b" the inner quote
      // does not close the text and the # stays part of it.
      if (raw[i] == '\\' && quoted) {
        ++i;
      } else if (raw[i] == '"') {
        quoted = !quoted;
      } else if (raw[i] == '#' && !quoted) {
        cut = i;
        break;
      }
    }
    const std::string_view text_of_line = Trim(raw.substr(0, cut));
    if (text_of_line.empty()) continue;
    std::string message;
    int code = kOk;
    try {
      RunCommand(*this, text_of_line);
      // Inside the same try as the command, so an import that fails to restart the game is
      // reported at the line that caused it.
      FinishImport();
    } catch (const Refusal& refusal) {
      message = refusal.message;
      code = refusal.code;
    } catch (const engine::ProgrammingError& e) {
      message = std::string("fault in the game: ") + e.what();
      code = kGameFault;
    }
    if (code != kOk) {
      // Every message may quote the line, and a stray CR or NUL in it must not garble the report.
      err_ << file << ":" << number << ": " << engine::Printable(message, engine::Shown::kWhole)
           << "\n";
      return code;
    }
  }
  return kOk;
}

}  // namespace outpost::sim
