#pragma once
#include <optional>
#include <string>

#include "app/app_options.h"

namespace app {

// Runs what the options ask for and returns the process exit code.
int Run(const AppOptions& options);
int CheckAssets(const AppOptions& options);
int RunHeadless(const AppOptions& options);
// A window when there is a display (or a screenshot is asked for), else headless.
int RunPlay(const AppOptions& options);
// Reads options.replayPath into options.replay and takes the run's options
// from its header; the error (naming the file, and the line where it is
// damaged) when it cannot be played in this build.
std::optional<std::string> LoadReplay(AppOptions& options);
int DumpSave(const AppOptions& options);
int DumpRemote(const AppOptions& options);
int DumpLevel(const AppOptions& options);
// Prints the summary of the publisher analytics file --report-analytics names.
int ReportAnalytics(const AppOptions& options);
// Whether a window can be opened (a display is there).
bool DisplayAvailable();

}  // namespace app
