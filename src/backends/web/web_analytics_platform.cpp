/*
 * Answers each dependency check with the outcome given at construction, through a step posted to
 * the dispatcher.
 */
#include "backends/web/web_analytics_platform.h"

namespace backends::web {

WebAnalyticsPlatform::WebAnalyticsPlatform(engine::Dispatcher& dispatcher,
                                           engine::DependencyStatus outcome)
    : dispatcher_(dispatcher), outcome_(outcome) {}

engine::Task<engine::DependencyStatus> WebAnalyticsPlatform::CheckAndFixDependencies() {
  engine::TaskSource<engine::DependencyStatus> source;
  engine::Task<engine::DependencyStatus> task = source.GetTask();
  if (lifetime_.ended()) return task;  // after Shutdown: never completes
  // The guard is tested when the step runs, so a Shutdown between the post and that step leaves
  // the task pending.
  dispatcher_.Post([source, status = outcome_, guard = lifetime_.Guard()]() mutable {
    if (guard) source.SetResult(status);
  });
  return task;
}

void WebAnalyticsPlatform::Shutdown() { lifetime_.End(); }

}  // namespace backends::web
