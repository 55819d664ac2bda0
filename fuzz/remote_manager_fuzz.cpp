// The remote manager's record loading (remote/remote_manager.h): the input is the active
// remote value of a key, read on a headless host through Load (at once) and LoadAsync (after
// the fetch is dealt with). A value that does not decode fails with RecordError, nothing else.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "backends/headless/headless_host.h"
#include "remote/remote_manager.h"

namespace {

using engine::RecordError;

struct Pacing {
  std::int32_t activeLevel = 0;
  std::int32_t intervalRate = 0;
  float chance = 0;
  bool enabled = false;
  std::vector<std::string> platforms;
  std::vector<RemoteInfo> extras;
};
ONESTROKE_RECORD(Pacing, activeLevel, intervalRate, chance, enabled, platforms, extras)

}  // namespace

ONESTROKE_FUZZ_TARGET(remote_manager) {
  const std::string text(fuzz::Text(data, size));
  backends::headless::HeadlessHost host;
  host.services.remoteConfig.SetActiveValues({{"fuzz_data", text}, {"fuzz_info", text}});
  host.engine.screens().Register("Fuzz", [](engine::Screen& screen) {
    screen.CreateRoot("Fuzz").AddComponent<RemoteManager>();
  });
  host.engine.screens().LoadNow("Fuzz");
  host.Frame();
  fuzz::Check(RemoteManager::Instance != nullptr, "no remote manager");

  try {
    (void)RemoteManager::Load<Pacing>("fuzz_data");
  } catch (const RecordError&) {
  }

  RemoteManager::IsFetchCompleted = true;
  engine::Task<std::shared_ptr<RemoteInfo>> task =
      RemoteManager::LoadAsync<RemoteInfo>("fuzz_info", RemoteInfo{"key", "value"});
  host.Frames(2);
  fuzz::Check(task.IsCompleted(), "a load that never ends after the fetch");
  if (task.IsFaulted()) {
    try {
      std::rethrow_exception(task.Error());
    } catch (const RecordError&) {
    }
  }
  return 0;
}
