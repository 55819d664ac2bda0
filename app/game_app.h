// The game, composed: registers every module's screens, builds the permanent
// screen, and brings up the first content screen.
#pragma once

#include <vector>

#include "app_module.h"
#include "backends/headless/headless_host.h"

namespace app {

class GameApp {
 public:
  // `headless`: the scripted services of a headless run, null on the desktop.
  GameApp(engine::HostCore& core, const AppOptions& options,
          backends::headless::HeadlessServices* headless = nullptr);
  // A headless run: the host's core and its scripted services.
  GameApp(backends::headless::HeadlessHost& host, const AppOptions& options);
  // Unloads every screen first: components go while the services modules own still stand.
  ~GameApp();

  AppContext& context() { return context_; }
  const std::vector<AppModule>& modules() const { return modules_; }

  // Applies --pref values, runs every module's configure and registers screens.
  void Configure();
  // Builds the permanent screen and starts the content flow.
  void Start();
  // Runs frames of 1/60 s until the context's ready condition holds; false after
  // `maxFrames`.
  bool RunUntilReady(int maxFrames = 60 * 60);

 private:
  AppContext context_;
  std::vector<AppModule> modules_;
};

}  // namespace app
