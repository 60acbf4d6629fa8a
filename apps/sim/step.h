// One script line as the commands see it: the words left to read, the game it acts on, and the
// way to refuse the line. Inside the runner only.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "apps/sim/runner.h"

namespace outpost::sim {

/// The most frames one line may ask for: `frames N` reads a 32-bit N, and `wait S` is held to
/// the same, so a huge S cannot run for ever nor overflow the frame count.
inline constexpr std::uint64_t kMaxFramesPerLine = std::numeric_limits<std::int32_t>::max();

/// Stops the script: the line's place, then `message`, with the runner's exit code.
struct Refusal {
  std::string message;
  int code = kBadInput;
};
[[noreturn]] inline void Refuse(std::string message, int code = kBadInput) {
  throw Refusal{std::move(message), code};
}
/// An expect that did not hold.
[[noreturn]] inline void Expected(const std::string& what, const std::string& got) {
  Refuse("expected " + what + ", got " + got, kExpectFailed);
}

std::string_view Trim(std::string_view text);

struct Runner::Step {
  Runner& runner;
  /// The first word, as written.
  std::string_view command;
  /// What follows it, trimmed.
  std::string_view rest;

  /// Splits off the next word of `rest`.
  std::string_view Word();
  /// Refuses text after a command that takes no more.
  void NoMore() const;
  /// The component named before the dot of "Component.NAME", refusing an unknown one; null
  /// when there is no dot. `name` is what follows the dot.
  const engine::ComponentEntry* ComponentOf(std::string_view target, std::string_view& name) const;

  app::Session& session() const { return *runner.session_; }
  engine::Engine& engine() const { return session().engine(); }
  engine::StagedStore& store() const { return *runner.store_; }
  const RunnerOptions& options() const { return runner.options_; }
  std::ostream& out() const { return runner.out_; }
  void RunFrames(std::uint64_t count) const { runner.RunFrames(count); }
  void Wait(double seconds) const { runner.Wait(seconds); }
  int Restart() const { return runner.Restart(); }
};

/// Runs one line (trimmed, without its comment) through the command table.
void RunCommand(Runner& runner, std::string_view line);

/// The `expect` command: every form, in expect.cpp.
void Expect(Runner::Step& step);

}  // namespace outpost::sim
