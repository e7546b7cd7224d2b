#pragma once
#include "app/app_options.h"

namespace app {

// Runs what the options ask for and returns the process exit code.
int Run(const AppOptions& options);
int CheckAssets(const AppOptions& options);
int RunHeadless(const AppOptions& options);
int DumpSave(const AppOptions& options);
int DumpRemote(const AppOptions& options);
int DumpLevel(const AppOptions& options);
// Prints the summary of the publisher analytics file --report-analytics names.
int ReportAnalytics(const AppOptions& options);
// Whether a window can be opened (a display is there).
bool DisplayAvailable();

}  // namespace app
