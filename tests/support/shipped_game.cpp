/*
 * Runs the game binary through the shell and collects its exit code, stdout and stderr, then helps
 * a test read what the run produced. ReadTrace parses each non-empty line of a trace, while
 * CountInTrace only searches the raw text. LastJsonLine works on output already held in memory.
 */
#include "tests/support/shipped_game.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/scratch_dir.h"

namespace test_support {

const char* ShippedBinary() {
  return CHOMPION_BINARY;
}

GameRun RunShippedGame(const std::string& args) {
  // stderr goes to a file of its own, so that stdout (a dump, the bot's
  // summary) stays clean and a sanitizer's report is kept for the message.
  ScratchDir scratch("run");
  const std::filesystem::path errFile = scratch / "stderr";
  GameRun run;
  // The shell splits and expands `args`, so a value containing spaces needs its own quotes.
  const std::string command = std::string(ShippedBinary()) + " " + args + " 2>" + errFile.string();
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) run.out += buffer;
  // Waiting here comes before reading the stderr file, which the command fills until it ends.
  const int status = pipe ? pclose(pipe) : -1;
  run.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(errFile, std::ios::binary);
  run.err.assign(std::istreambuf_iterator<char>(err), {});
  return run;
}

std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& path) {
  std::vector<nlohmann::json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line));
  return out;
}

int CountInTrace(const std::filesystem::path& path, const std::string& event) {
  // The match is textual: one space after the colon is required, and a line counts once at most.
  const std::string needle = "\"event\": \"" + event + "\"";
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(needle) != std::string::npos) ++count;
  return count;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

nlohmann::json LastJsonLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty() && line.front() == '{') last = line;
  // With no line starting with "{", `last` is empty and parse throws.
  return nlohmann::json::parse(last);
}

}  // namespace test_support
