// chompion: play in a window, or headless (tests, benchmarks, the bot).
#include <cstdio>
#include <cstdlib>

#include "app/app_options.h"
#include "app/commands.h"

int main(int argc, char** argv) {
  app::AppOptions options;
  if (auto code = app::ParseOptions(argc, argv, options)) return *code;
  return app::Run(options);
}
