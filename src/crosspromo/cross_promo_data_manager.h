// CrossPromoDataManager: holds the list of promoted games. It starts from the local record
// (scene data) and, once remote configuration is up, replaces it with the remote "cross_promo"
// record. When the record's version rises above the stored one ("cross_version_code"), the
// image loader's icon cache is cleared first and the new version stored after, so a failed
// clearing is tried again on the next run.
#pragma once

#include <memory>
#include <string>

#include "crosspromo/cross_games.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/routine.h"

namespace CrossPromo {

class CrossPromoDataManager : public engine::Component {
 public:
  static constexpr const char* kVersionKey = "cross_version_code";

  static inline CrossPromoDataManager* Instance = nullptr;  // set when it starts

  // Scene data.
  std::string crossPromoKey = "cross_promo";
  std::shared_ptr<CrossGames> crossGames = std::make_shared<CrossGames>();

  void Start() override;
  void OnDestroy() override;

  int VersionCode() const;  // 0 when never stored

 private:
  void OnRemoteInitialized();
  engine::Routine LoadRecord();
  void SetVersionCode(int value);

  engine::Connection remoteInitialized_;
};

}  // namespace CrossPromo
