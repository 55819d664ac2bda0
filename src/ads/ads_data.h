// The remote ad settings, stored under the remote key "ads_data" as one JSON object whose keys
// are these field names (docs/ads.md is the guide for whoever edits it). A missing key keeps the
// field's default, a missing sub-record comes out with its defaults and a missing list empty,
// so every record in use carries all four sub-records and the version list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/json_record.h"

struct BannerAdData {
  int32_t activeLevel = 0;  // not read by the game
};
ONESTROKE_RECORD(BannerAdData, activeLevel)

struct InterstitialAdData {
  int32_t activeLevel = 0;   // the lowest level number that may get a level-end interstitial
  int32_t intervalRate = 0;  // every intervalRate-th level from level 1 (0: only level 1)
};
ONESTROKE_RECORD(InterstitialAdData, activeLevel, intervalRate)

struct RewardedAdData {};
ONESTROKE_EMPTY_RECORD(RewardedAdData)

// The device gate. The version list is a deny-list: the API levels it names show no ads.
struct AdsSystemConfig {
  int32_t ramSize = 0;  // megabytes; with ramSizeCheck, ads need strictly more
  std::vector<int32_t> androidVersions;
  bool ramSizeCheck = false;
  bool androidVersionCheck = false;
};
ONESTROKE_RECORD(AdsSystemConfig, ramSize, androidVersions, ramSizeCheck, androidVersionCheck)

struct RemoteAdsData {
  std::string remoteKey;  // not read by the game
  bool adsActive = true;  // false: the ad network is never started
  bool isBackButtonAdsActive = false;
  BannerAdData bannerAdData;
  InterstitialAdData interstitialAdData;
  RewardedAdData rewardedAdData;
  AdsSystemConfig adsSystemConfig;
  float initialGapTime = 0;             // game-clock seconds from start to the first interstitial
  float interstitialGapTime = 0;        // ... from an interstitial's close to the next
  float rewardInterstitialGapTime = 0;  // ... from a rewarded ad's reward to the next interstitial
};
ONESTROKE_RECORD(RemoteAdsData, remoteKey, adsActive, isBackButtonAdsActive, bannerAdData,
                 interstitialAdData, rewardedAdData, adsSystemConfig, initialGapTime,
                 interstitialGapTime, rewardInterstitialGapTime)
