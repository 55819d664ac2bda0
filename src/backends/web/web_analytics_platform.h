// The analytics platform's bootstrap in the browser. The page has one thread, so the dependency
// check completes as a step of the engine's dispatcher: never within the call, always after the
// caller attached its continuation, which therefore runs between frames on the page's thread
// (where the desktop runs it on a worker). After Shutdown no check completes any more.
#pragma once

#include "engine/dispatcher.h"
#include "engine/lifetime.h"
#include "engine/services/analytics_platform_service.h"

namespace backends::web {

class WebAnalyticsPlatform : public engine::AnalyticsPlatform {
 public:
  explicit WebAnalyticsPlatform(
      engine::Dispatcher& dispatcher,
      engine::DependencyStatus outcome = engine::DependencyStatus::Available);

  engine::Task<engine::DependencyStatus> CheckAndFixDependencies() override;
  void ObtainDefaultApp() override { defaultApp_ = true; }
  void SetLogLevel(engine::PlatformLogLevel level) override { logLevel_ = level; }

  // Checks still waiting never complete; idempotent.
  void Shutdown();

  bool HasDefaultApp() const { return defaultApp_; }
  engine::PlatformLogLevel LogLevel() const { return logLevel_; }

 private:
  engine::Dispatcher& dispatcher_;
  engine::DependencyStatus outcome_;
  bool defaultApp_ = false;
  engine::PlatformLogLevel logLevel_ = engine::PlatformLogLevel::Info;
  engine::Lifetime lifetime_;
};

}  // namespace backends::web
