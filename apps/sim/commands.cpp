// The script commands: one row each in the table below, with its usage and its handler.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "apps/sim/step.h"
#include "apps/sim/values.h"
#include "game/save/transfer.h"
#include "platform/number_text.h"

namespace outpost::sim {

// Blanks go from both ends, a carriage return only from the back, so a script saved with CRLF line
// ends reads the same. The result is a view into `text` and lasts no longer than those characters.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Takes the next word off `rest` and leaves `rest` trimmed, so a caller can test `rest.empty()`
// for "nothing more". From "  frames 10 " it returns "frames" and leaves "10". Quotes mean nothing
// here: a value that may hold blanks has to be read from `rest` itself. At the end of the line the
// word is empty, which the caller has to deal with.
std::string_view Runner::Step::Word() {
  rest = Trim(rest);
  const std::size_t end = rest.find_first_of(" \t");
  const std::string_view word = rest.substr(0, end);
  // Without a blank, `end` is npos and `substr(npos)` would throw, hence the separate case.
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

// Commands with a fixed number of words call this before they act, so a line with stray text is
// refused and changes nothing. The code here counts on Refuse not returning: callers go on to use
// what they have just checked.
void Runner::Step::NoMore() const {
  if (!rest.empty()) {
    Refuse("unexpected text after '" + std::string(command) + "': " + std::string(rest));
  }
}

const engine::ComponentEntry* Runner::Step::ComponentOf(std::string_view target,
                                                        std::string_view& name) const {
  // The first dot splits the target: "A.B.C" gives component "A" and name "B.C". Null means only
  // that there was no dot, and each caller words that refusal itself; an unknown component is
  // refused here. `name` is set only on success and points into `target`.
  const std::size_t dot = target.find('.');
  if (dot == std::string_view::npos) return nullptr;
  const engine::ComponentEntry* entry = session().registry().Find(target.substr(0, dot));
  if (entry == nullptr) Refuse("no component '" + std::string(target.substr(0, dot)) + "'");
  name = target.substr(dot + 1);
  return entry;
}

namespace {

using Step = Runner::Step;

void Wait(Step& step) {
  // A copy, because strtod needs a terminated string and a word is only a view into the line.
  const std::string value(step.Word());
  char* end = nullptr;
  const double seconds = std::strtod(value.c_str(), &end);
  // The end pointer catches trailing text, as in "5s", and isfinite catches "inf" and "nan", which
  // strtod accepts as numbers.
  if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(seconds) ||
      seconds < 0) {
    Refuse("wait needs a number of seconds, got '" + value + "'");
  }
  step.NoMore();
  // Checked before any count is made an integer: a huge wait would overflow it.
  const double frames = (seconds - engine::TimedCalls::kTolerance) / step.options().dt;
  // Compared as doubles; a wait of exactly the limit still passes.
  if (frames > static_cast<double>(kMaxFramesPerLine)) {
    Refuse("wait " + value + " is longer than " + std::to_string(kMaxFramesPerLine) + " frames");
  }
  step.Wait(seconds);
}

void Frames(Step& step) {
  const std::string_view word = step.Word();
  const auto count = numtext::ParseInt(word);
  // A negative count has to stop here: made unsigned below, -1 would ask for 18446744073709551615
  // frames.
  if (!count || *count < 0) Refuse("frames needs a whole number, got '" + std::string(word) + "'");
  step.NoMore();
  step.RunFrames(static_cast<std::uint64_t>(*count));
}

// Writes a value straight into a component's live field. The field's own type decides how the
// value is read, and the value is the whole rest of the line, so a text may contain blanks and
// NoMore has no place here.
void Set(Step& step) {
  const std::string_view target = step.Word();
  std::string_view name;
  const engine::ComponentEntry* entry = step.ComponentOf(target, name);
  if (entry == nullptr) Refuse("set needs Component.FIELD, got '" + std::string(target) + "'");
  const FieldInfo* field = entry->Field(name);
  if (field == nullptr) Refuse("no field " + std::string(target));
  const auto kind = KindOf(field->type);
  if (!kind) {
    Refuse(std::string(target) + " is a reference; only numbers, flags and texts can be set");
  }
  // Checked apart from Parse so that a missing value gets its own message rather than the one for
  // a malformed value.
  if (step.rest.empty()) Refuse("set " + std::string(target) + " needs a value");
  const auto value = Parse(*kind, step.rest);
  if (!value) Refuse(BadValue(Use::kSet, *kind, target, step.rest));
  Write(*field, *value);
}

void Call(Step& step) {
  const std::string_view target = step.Word();
  std::string_view name;
  const engine::ComponentEntry* entry = step.ComponentOf(target, name);
  if (entry == nullptr) {
    Refuse("call needs Component.OPERATION, got '" + std::string(target) + "'");
  }
  const OperationInfo* operation = entry->Operation(name);
  if (operation == nullptr) Refuse("no operation " + std::string(target));
  // An operation takes no arguments from a script, so anything after its name is refused before
  // the engine runs it.
  step.NoMore();
  step.engine().Call(*entry->component, *operation);
}

void Tap(Step& step) {
  const std::string_view name = step.Word();
  engine::Node* node = step.session().scene().Find(name);
  if (node == nullptr) Refuse("no object '" + std::string(name) + "'");
  if (node->button() == nullptr) Refuse(std::string(name) + " is not a button");
  step.NoMore();
  // The hook, when there is one, replaces the engine's tap and does not add to it. Either way the
  // node is known by now to exist and to have a button.
  if (step.options().tap) {
    step.options().tap(step.runner, *node);
  } else {
    step.engine().Tap(*node);
  }
}

// As a finger dragging the list by DY would leave it, less the glide: at rest, within its ends.
void Scroll(Step& step) {
  const std::string_view name = step.Word();
  engine::Node* node = step.session().scene().Find(name);
  if (node == nullptr) Refuse("no object '" + std::string(name) + "'");
  engine::ScrollMotion* motion = node->Scroller();
  if (motion == nullptr) Refuse(std::string(name) + " is not a scrolling list");
  const std::string value(step.Word());
  char* end = nullptr;
  const double dy = std::strtod(value.c_str(), &end);
  // The same checks as for a wait, except that a negative distance is allowed, since a list moves
  // both ways.
  if (value.empty() || end != value.c_str() + value.size() || !std::isfinite(dy)) {
    Refuse("scroll needs a distance in canvas units, got '" + value + "'");
  }
  step.NoMore();
  // A positive DY lowers the offset: from 100, a scroll of 30 asks for 70.
  motion->JumpTo(motion->offset() - static_cast<float>(dy));
  step.session().scene().Touch();
}

void Ad(Step& step) {
  const std::string_view what = step.Word();
  // Checked before the word is looked at, so stray text is reported even when the notification's
  // name is wrong too.
  step.NoMore();
  if (what == "rewarded-ended") {
    step.engine().Deliver(engine::AdNotification::kRewardedVideoEnded);
  } else if (what == "interstitial-opened") {
    step.engine().Deliver(engine::AdNotification::kInterstitialOpened);
  } else {
    Refuse("ad needs rewarded-ended or interstitial-opened, got '" + std::string(what) + "'");
  }
}

// Refusals come in a fixed order: a word that is no answer, then no sheet to answer, then an
// answer the sheet does not take in its present state. A line that gets past all three has already
// been carried out by Answer.
void Purchase(Step& step) {
  const std::string_view word = step.Word();
  step.NoMore();
  const auto answer = engine::AnswerNamed(word);
  if (!answer) {
    Refuse("purchase needs approve, cancel, fail, restore or close, got '" + std::string(word) +
           "'");
  }
  engine::TestStore& store = step.engine().purchases();
  const engine::PurchaseSheet& sheet = store.sheet();
  // Has to come before the message below, which reads the sheet's product through a pointer.
  if (!sheet.up()) Refuse("no purchase sheet is up");
  if (!store.Answer(*answer)) {
    using State = engine::PurchaseSheet::State;
    // `sheet` refers into the store, so the state named here is the one it has after the refused
    // answer.
    Refuse("the sheet for " + sheet.product->id + " does not take " + std::string(word) +
           " (it takes " +
           (sheet.state == State::kOffer   ? "approve, cancel or fail"
            : sheet.state == State::kOwned ? "restore or close"
                                           : "close") +
           ")");
  }
}

void Pause(Step& step) {
  step.NoMore();
  step.engine().SetPaused(true);
}

void Resume(Step& step) {
  step.NoMore();
  step.engine().SetPaused(false);
}

void Key(Step& step) {
  const std::string_view key = step.Word();
  // The cast matters: isalpha is undefined for a negative char, which a byte outside ASCII can be.
  // Case does not matter, as "key a" and "key A" both reach the engine as 'A'.
  if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0]))) {
    Refuse("key needs one letter, got '" + std::string(key) + "'");
  }
  step.NoMore();
  step.engine().KeyDown(static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
}

void Restart(Step& step) {
  step.NoMore();
  // Any nonzero code counts as a failure and is handed on with the refusal.
  if (const int code = step.Restart()) Refuse("the game did not start again", code);
}

void Shot(Step& step) {
  const std::string_view name = step.Word();
  if (name.empty()) Refuse("shot needs a name");
  step.NoMore();
  // Without a hook the line does nothing and still passes, so the same script runs where no
  // pictures are taken. The name is required in both cases.
  if (step.options().shot) step.options().shot(step.runner, name);
}

void Dump(Step& step) {
  step.NoMore();
  step.out() << step.runner.Dump() << "\n";
}

// Prints the save as a code, as the settings panel's export makes it.
// "export CODE" also expects the code to be exactly CODE.
void Export(Step& step) {
  const std::string_view want = step.Word();
  step.NoMore();
  // Kept in the runner's state as well as printed, for a later import line that gives no code.
  step.exported() = save::EncodeSave(save::TakeSnapshot(step.store()));
  step.out() << "export " << step.exported() << "\n";
  // Compared only after printing, so the real code is in the output even when the expectation
  // fails.
  if (!want.empty() && want != step.exported())
    Expected("export " + std::string(want), step.exported());
}

// Takes a code (the last exported one when none is given) as the settings panel's import does
// once the player confirms: the save is replaced through the store, then the game starts again.
// "import refused CODE" expects the code to be turned down, and leaves everything as it was.
void Import(Step& step) {
  // "refused" counts only as a whole word, ended by a blank or by the line. A code that merely
  // begins with those seven letters is still read as a code.
  const bool refused = step.rest.starts_with("refused") &&
                       (step.rest.size() == 7 || step.rest[7] == ' ' || step.rest[7] == '\t');
  if (refused) step.Word();
  const std::string code = step.rest.empty() ? step.exported() : std::string(step.rest);
  if (code.empty()) Refuse("import needs a code, and no export came before it");
  const save::DecodedSave decoded = save::DecodeSave(code);
  if (!decoded.snapshot) {
    step.out() << "import refused: " << decoded.problem << "\n";
    if (!refused) Expected("the code to be taken", "refused: " + decoded.problem);
    return;
  }
  // Expected does not come back, so a code taken against expectation never gets as far as
  // replacing the save.
  if (refused) Expected("the code to be refused", "taken");
  const save::SaveSnapshot& held = *decoded.snapshot;
  step.out() << "import CASH " << ToJson(held.Float("CASH").value_or(0.0f)) << " RP "
             << ToJson(held.Float("RP").value_or(0.0f)) << " levels " << held.LevelsBought()
             << " EVENT " << held.Int("EVENT").value_or(0) << "\n";
  // The store has to be replaced before the restart, because the game reads its save from there
  // when it starts.
  save::ReplaceSave(held, step.store());
  if (const int code_ = step.Restart()) Refuse("the game did not start again", code_);
}

// What the clipboard holds for the settings panel's import: the rest of the line, as written
// (nothing after the word empties it). The panel's export puts its code there.
void Clipboard(Step& step) {
  // Copied, since `rest` is only a view into the script line while the clipboard outlives it.
  step.runner.clipboard().text.assign(step.rest);
}

// One row of the command table. `usage` feeds the help text and `run` gets the step with the
// command word already taken off.
struct Command {
  std::string_view name;
  std::string_view usage;
  void (*run)(Step& step);
};

// Searched from the top for an exact name. A new command needs only a row here: both the lookup
// and the help read this table.
constexpr Command kCommands[] = {
    {"wait", "wait SECONDS", Wait},
    {"frames", "frames N", Frames},
    {"set", "set Component.FIELD VALUE", Set},
    {"call", "call Component.OPERATION", Call},
    {"tap", "tap OBJECT", Tap},
    {"scroll", "scroll OBJECT DY", Scroll},
    {"ad", "ad rewarded-ended|interstitial-opened", Ad},
    {"purchase", "purchase approve|cancel|fail|restore|close", Purchase},
    {"pause", "pause", Pause},
    {"resume", "resume", Resume},
    {"key", "key LETTER", Key},
    {"restart", "restart", Restart},
    {"shot", "shot NAME", Shot},
    {"dump", "dump", Dump},
    {"export", "export [CODE]", Export},
    {"import", "import [refused] [CODE]", Import},
    {"clipboard", "clipboard [TEXT]", Clipboard},
    {"expect",
     "expect Component.FIELD OP VALUE | text OBJECT == \"TEXT\" | [!]active OBJECT | store KEY OP "
     "VALUE | !store KEY | at /JSON/POINTER OP JSON",
     Expect},
};

}  // namespace

// The step starts with the whole line as `rest` and an empty command, because Word, which finds
// the command, is a method of the step. An empty line yields an empty command, matches no row and
// is refused.
void RunCommand(Runner& runner, std::string_view line) {
  Step step{runner, {}, line};
  step.command = step.Word();
  for (const Command& command : kCommands) {
    if (command.name == step.command) return command.run(step);
  }
  Refuse("unknown command '" + std::string(step.command) + "'");
}

// Built from the table, so the help lists exactly the commands that RunCommand accepts, in table
// order, one to a line.
std::string ScriptCommands() {
  std::string out;
  for (const Command& command : kCommands) {
    out += "  ";
    out += command.usage;
    out += '\n';
  }
  return out;
}

}  // namespace outpost::sim
