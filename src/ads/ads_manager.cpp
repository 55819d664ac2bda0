/*
 * Decides when an ad may show and moves the clocks behind that decision. InterstitialTimeAvailable
 * reads a start time, two end times and the gaps; the completion wrappers in Show write the end
 * times and the two temporary gaps once an adapter reports success. Until isInitialized is set,
 * readiness checks and shows answer false and loads are ignored.
 */
#include "ads/ads_manager.h"

#include <algorithm>
#include <stdexcept>

#include "analytics/analytics_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "util/memory_check.h"

namespace Ads {

float AdsManager::Now() const { return engine().time(); }

void AdsManager::Start() {
  startTime = Now();
  rvEndTime = 0;
  interstitialEndTime = 0;
  tempInterstitialGapTime = 0;
  tempRewardInterstitialGapTime = 0;
}

void AdsManager::Initialize(std::shared_ptr<RemoteAdsData> data) {
  // Taken over before the checks, so the new record is in force even when ads are off or the
  // device is refused.
  if (data) adsData = std::move(data);
  if (!adsData->adsActive) return;
  const engine::Device* device = engine().services().device;
  if (device && device->Platform() == engine::RuntimePlatform::Android &&
      !CheckAds(adsData->adsSystemConfig))
    return;
  Initialize();
}

bool AdsManager::CheckAds(const AdsSystemConfig& config) {
  const int32_t totalRam = MemoryCheck::GetTotalRam();
  const int32_t sdk = MemoryCheck::GetSDKInt();
  const auto& versions = config.androidVersions;
  const auto found = std::find(versions.begin(), versions.end(), sdk);
  const long position = found == versions.end() ? -1 : found - versions.begin();
  const bool ramPasses = !config.ramSizeCheck || totalRam > config.ramSize;
  // A deny-list: the API levels it names show no ads; an empty list refuses none.
  const bool versionPasses = !config.androidVersionCheck || position == -1;
  return ramPasses && versionPasses;
}

// Example with interstitialGapTime 60 and rewardInterstitialGapTime 20, the initial gap being
// over: an interstitial completing at 100 blocks the next until after 160, but a reward at 120
// zeroes that gap and allows one after 140.
bool AdsManager::InterstitialTimeAvailable() {
  if (!(Now() - startTime > adsData->initialGapTime)) return false;
  if (!(Now() - interstitialEndTime > tempInterstitialGapTime)) return false;
  if (!(Now() - rvEndTime > tempRewardInterstitialGapTime)) return false;
  return true;
}

bool AdsManager::IsLoadedAds(AdsType adsType) {
  if (!isInitialized) return false;
  AdsAbstract* unit = nullptr;
  switch (adsType) {
    case AdsType::BANNER:
      unit = BannerAds;
      break;
    case AdsType::REWARDED:
      unit = RewardedAds;
      break;
    case AdsType::INTERSTITIAL:
      // Checked ahead of the unit, so no load is asked for while a gap still runs.
      if (!InterstitialTimeAvailable()) return false;
      unit = InterstitialAds;
      break;
    default:
      return false;
  }
  if (unit == nullptr) return false;
  // The flag is read again after Load: an ad that becomes ready within the call counts now, a
  // slower one at a later check.
  if (!unit->isAdsLoaded) unit->Load();
  return unit->isAdsLoaded;
}

void AdsManager::Load(AdsType adsType) {
  if (!isInitialized) return;
  AdsAbstract* unit = nullptr;
  switch (adsType) {
    case AdsType::NONE:
      return;
    case AdsType::BANNER:
      unit = BannerAds;
      break;
    case AdsType::INTERSTITIAL:
      unit = InterstitialAds;
      break;
    case AdsType::REWARDED:
      unit = RewardedAds;
      break;
    default:
      throw std::out_of_range("adsType: " + std::to_string(static_cast<int32_t>(adsType)) +
                              " is not an ad unit");
  }
  if (unit && !unit->isAdsLoaded) unit->Load();
}

void AdsManager::Show(AdsType adsType, CompletionCallback onShowSuccess) {
  // Captures by reference and so must run before Show returns; the lambdas given to the adapters
  // copy the callback because they may run later.
  auto finish = [&onShowSuccess](bool b) {
    if (onShowSuccess) onShowSuccess(b);
  };
  if (!isInitialized) return finish(false);
  switch (adsType) {
    case AdsType::BANNER:
      if (!BannerAds) return finish(false);
      BannerAds->Show([onShowSuccess](bool b) {
        if (onShowSuccess) onShowSuccess(b);
      });
      return;
    case AdsType::INTERSTITIAL:
      if (!InterstitialTimeAvailable() || !InterstitialAds) return finish(false);
      InterstitialAds->Show([this, onShowSuccess](bool isShow) {
        // A failed show leaves the clocks alone. On success they move before the callback runs, so
        // a request made from it already meets the new gap.
        if (isShow) {
          interstitialEndTime = Now();
          tempRewardInterstitialGapTime = 0;
          tempInterstitialGapTime = adsData->interstitialGapTime;
        }
        if (onShowSuccess) onShowSuccess(isShow);
      });
      return;
    case AdsType::REWARDED:
      if (!RewardedAds) return finish(false);
      RewardedAds->Show([this, onShowSuccess](bool isShow) {
        if (isShow) {
          rvEndTime = Now();
          tempInterstitialGapTime = 0;
          tempRewardInterstitialGapTime = adsData->rewardInterstitialGapTime;
        }
        if (onShowSuccess) onShowSuccess(isShow);
      });
      return;
    default:
      return finish(false);
  }
}

void AdsManager::AdsLogEvent(AdsType adsType, AdsResult adsResult) {
  LogEvent(LowerName(adsType) + "_" + LowerName(adsResult), nullptr);
}

void AdsManager::LogEvent(const std::string& eventName, const ParamMap* data) {
  engine::Log::Info("event name " + eventName);
  // Without an analytics manager the event is only logged.
  if (auto* analytics = SDK::Analytics::AnalyticsManager::Instance)
    analytics->LogEvent(eventName, data ? *data : ParamMap{});
}

bool AdsManager::fullScreenOpen() const {
  return (InterstitialAds && InterstitialAds->adOpen()) || (RewardedAds && RewardedAds->adOpen());
}

}  // namespace Ads
