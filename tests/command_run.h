// Runs a subcommand of the game binary in-process, as `onestroke --data-dir DIR NAME ARGS...`
// would, and keeps its exit status and both output streams.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app_options.h"

namespace commandtest {

struct CommandRun {
  int status = -1;
  std::string out, err;
};

// `command(options, out, err)` is the subcommand's entry point, e.g. app::RunEventsCommand.
template <typename Command>
CommandRun RunCommand(Command command, const std::filesystem::path& dataDir, const char* name,
                      const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"onestroke", "--data-dir", dataDir.string(), name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<const char*> raw;
  for (const auto& a : argv) raw.push_back(a.c_str());
  const app::AppOptions options = app::ParseOptions(static_cast<int>(raw.size()), raw.data());
  std::ostringstream out, err;
  CommandRun run;
  run.status = command(options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

}  // namespace commandtest
