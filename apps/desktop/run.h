// The two ways `outpost` runs: a window a person plays, or a script played in the real
// renderer without a display, writing screenshots.
#pragma once

#include "apps/desktop/options.h"
#include "apps/sim/runner.h"

namespace outpost::desktop {

enum ExitCode { kOk = 0, kFailed = 1, kBadInput = 2 };

int RunWindow(const Options& options);
/// What the --script mode gives the script runner, without the shots.
sim::RunnerOptions ScriptRunnerOptions(const Options& options);
/// Exit codes as outpost-sim's; a shot that cannot be written is a bad input (2).
int RunScript(const Options& options);

}  // namespace outpost::desktop
