// The layer rule itself, run on small trees: the back-end crossings it names pass, any other
// include of one back end by another fails with the file, the line and the allowed list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program; it is passed to posix_spawn so that the script
// inherits the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// What one run of the script gave. The status stays -1 when nothing was started or the script did
// not exit normally, which matches neither 0 nor 1. The output is standard output alone; standard
// error is not redirected.
struct ScriptRun {
  bool started = false;  // false where the platform starts no processes (the browser build)
  int status = -1;
  std::string output;
};

// Runs tests/layers/layer_rules.sh on `root` (an argument vector, no shell line).
ScriptRun LayerRules(const fs::path& root) {
  // The project root is taken as the parent of the assets directory. That path must not end in a
  // slash, or parent_path would strip only the slash.
  const fs::path script =
      fs::path(ONESTROKE_ASSETS_DIR).parent_path() / "tests/layers/layer_rules.sh";
  // The root must already exist, since opening the file creates no directories. The file lies
  // beside src, not inside it.
  const fs::path out = root / "out.txt";
  std::vector<std::string> args = {"/bin/bash", script.string(), root.string()};
  // These pointers refer to the strings in args, so args must stay unchanged until the spawn; the
  // closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0644);
  pid_t pid = -1;
  ScriptRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    run.started = true;
    int status = 0;
    // Waiting first means the script has finished writing before its output is read back.
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(out);
  run.output.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

TEST(LayerRules, BackEndsIncludeOnlyTheBackEndsTheRuleNames) {
  struct Case {
    const char* file;      // under src/
    const char* includes;  // a project header, or a library's in <>
    bool holds;
  };
  const Case cases[] = {
      {"backends/desktop/store.cpp", "backends/sqlite/sqlite_database.h", true},
      {"backends/desktop/store.cpp", "backends/desktop/other.h", true},
      {"backends/sqlite/prefs.cpp", "engine/preferences.h", true},
      {"backends/sdl/host.cpp", "backends/sqlite/sqlite_database.h", false},
      {"backends/sqlite/prefs.cpp", "backends/desktop/event_store.h", false},
      {"backends/desktop/store.cpp", "backends/headless/headless_services.h", false},
      {"backends/headless/host.cpp", "backends/adsim/simulated_ad_network.h", true},
      {"backends/sdl/host.cpp", "backends/adsim/simulated_ad_network.h", false},
      {"backends/adsim/network.cpp", "backends/headless/headless_scheduler.h", false},
      {"backends/desktop/store.cpp", "<sqlite3.h>", true},
      {"backends/sqlite/db.cpp", "<sqlite3.h>", true},
      {"backends/headless/host.cpp", "<sqlite3.h>", false},
  };
  // The process id in the name keeps test processes running at the same time out of each other's
  // trees.
  const fs::path root =
      fs::temp_directory_path() / ("onestroke_layers_" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " includes " + c.includes);
    // Each case starts from an empty tree, so neither the previous case's source file nor its
    // out.txt can affect the result.
    fs::remove_all(root);
    fs::create_directories((root / "src" / c.file).parent_path());
    const std::string header = c.includes;
    const bool angled = header.front() == '<';
    // The script's message shows the header without angle brackets: "<sqlite3.h>" has 11
    // characters, so substr(1, 9) gives "sqlite3.h".
    const std::string bare = angled ? header.substr(1, header.size() - 2) : header;
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // script runs.
    std::ofstream(root / "src" / c.file)
        << "#include " << (angled ? header : "\"" + header + "\"") << "\n";
    const ScriptRun run = LayerRules(root);
    if (!run.started) {
      // GTEST_SKIP returns from the test, so the tree has to be removed before it.
      fs::remove_all(root);
      GTEST_SKIP() << "this platform starts no shell to run the rule";
    }
    EXPECT_EQ(run.status, c.holds ? 0 : 1) << run.output;
    if (!c.holds) {
      // The include is the file's only line, hence ":1:", as in: src/backends/headless/host.cpp:1:
      // includes "sqlite3.h
      EXPECT_NE(run.output.find(std::string("src/") + c.file + ":1: includes \"" + bare),
                std::string::npos)
          << run.output;
    }
  }
  fs::remove_all(root);
}

}  // namespace
