/*
 * Waits for the remote configuration signal, then runs a routine that takes over the remote game
 * list and uses its version number, compared with the one kept in preferences, to decide whether
 * to drop cached icons.
 */
#include "crosspromo/cross_promo_data_manager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "remote/remote_manager.h"
#include "util/prefs_save.h"

namespace CrossPromo {

void CrossPromoDataManager::Start() {
  Instance = this;
  remoteInitialized_ = engine::Connection(
      RemoteManager::OnRemoteInitialized,
      engine::Event<>::Listener::Bind<&CrossPromoDataManager::OnRemoteInitialized>(this));
}

void CrossPromoDataManager::OnDestroy() {
  remoteInitialized_.Reset();
  // A later instance may have taken the pointer over; clearing it then would unregister that one.
  if (Instance == this) Instance = nullptr;
}

int CrossPromoDataManager::VersionCode() const { return engine().prefs().GetInt(kVersionKey, 0); }

void CrossPromoDataManager::SetVersionCode(int value) {
  PrefsSave::Write(engine().prefs(), kVersionKey, value);
}

void CrossPromoDataManager::OnRemoteInitialized() { StartRoutine(LoadRecord()); }

engine::Routine CrossPromoDataManager::LoadRecord() {
  const CrossGames local = crossGames ? *crossGames : CrossGames{};
  engine::Task<std::shared_ptr<CrossGames>> load =
      RemoteManager::LoadAsync<CrossGames>(crossPromoKey, local);
  // A value that does not decode ends the load here: the local record stays, no version check.
  std::shared_ptr<CrossGames> remote = co_await load;
  if (remote) crossGames = std::move(remote);
  if (!crossGames) co_return;
  const int version = crossGames->versionCode;
  // With 3 stored, a record of version 3 or lower stops here and 4 goes on.
  if (version <= VersionCode()) co_return;
  if (version > 0) {
    if (engine::ImageLoader* images = engine().services().images)
      images->ClearCache();
    else
      engine::Log::Warning("CrossPromoDataManager: no image loader; no icon cache to clear");
  }
  // Also reached when there is no image loader, so the version counts as handled there too.
  SetVersionCode(version);
}

}  // namespace CrossPromo
