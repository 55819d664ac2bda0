// AdsManager: the pacing core between the ad system and the three unit adapters. It decides
// whether ads run on this device at all (the remote switch and, on Android, the device gate),
// whether a unit has an ad ready now (asking it to load when not), and whether an interstitial
// may show now: strictly more game-clock time than each gap since the core started, since the
// last interstitial closed and since the last rewarded ad's reward. Only the most recent
// successful ad's gap counts. It forwards shows to the adapters, moves its clocks on their
// successes and turns their results into analytics events.
//
// The game clock stands still while a full-screen ad is open (its adapter sets the time scale
// to 0), so time spent in an ad counts toward no gap. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "ads/ads_abstract.h"
#include "ads/ads_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "hub/hub_types.h"

namespace Ads {

class AdsManager : public engine::Component {
 protected:
  float bannerShowTime = 10;  // seconds from the network's start-up to the first banner

 public:
  float startTime = 0;
  float rvEndTime = 0;
  float initialGapTime = 0;  // not used: the record's field is the gap in force
  float interstitialEndTime = 0;

 private:
  float tempRewardInterstitialGapTime = 0;
  float tempInterstitialGapTime = 0;

 protected:
  float interstitialGapTime = 0;        // not used: the record's field is
  float rewardInterstitialGapTime = 0;  // not used: the record's field is
  engine::Event<> fullScreenClosed_;

 public:
  bool isInitialized = false;
  AdsAbstract* BannerAds = nullptr;
  AdsAbstract* InterstitialAds = nullptr;
  AdsAbstract* RewardedAds = nullptr;
  std::shared_ptr<RemoteAdsData> adsData = std::make_shared<RemoteAdsData>();

  // Raised on the main thread when a full-screen ad stops covering the game (closed or
  // failed after opening).
  engine::Sink<> OnFullScreenClosed{fullScreenClosed_};

  virtual void Initialize() = 0;
  virtual void HideBannerAds() = 0;

 protected:
  virtual bool InterstitialTimeAvailable();

 public:
  virtual bool IsLoadedAds(AdsType adsType);
  virtual void Load(AdsType adsType);  // a value outside AdsType throws std::out_of_range
  virtual void Show(AdsType adsType, CompletionCallback onShowSuccess);
  virtual void AdsLogEvent(AdsType adsType, AdsResult adsResult);
  virtual void LogEvent(const std::string& eventName, const ParamMap* data);

  // Shares `data` (absent keeps the current record), then starts the network when ads are on
  // and, on Android, the device passes the gate.
  void Initialize(std::shared_ptr<RemoteAdsData> data);
  bool CheckAds(const AdsSystemConfig& adsSystemConfig);

  // A full-screen ad of the interstitial or rewarded unit covers the game now.
  bool fullScreenOpen() const;
  // Adapters tell the core when their full-screen ad stops covering the game.
  void NotifyFullScreenClosed() { fullScreenClosed_.Raise(); }

  void Start() override;

 private:
  float Now() const;
};

}  // namespace Ads
