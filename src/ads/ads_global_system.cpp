/*
 * Turns ad requests from the hub and from level ends into at most one full-screen ad at a time,
 * and hands each result back through the caller's callback. A request passes the busy check and
 * the readiness check, waits out the toast, and is then shown by the pacing core. The busy flag is
 * shared by all these paths and falls only when both the completion and the close are in, in
 * whichever order they come. The derived system wraps the same path with the level rule and the
 * music pause. Settings loaded from remote configuration go to the core as a shared record.
 */
#include "ads/ads_global_system.h"

#include <exception>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "hub/system_manager.h"
#include "remote/remote_manager.h"
#include "settings/setting_manager.h"
#include "ui/toast_message.h"

namespace Ads {

using CustomSystem::SystemManager;

namespace {
constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr float kToastSeconds = 1.5f;
constexpr float kToastSpeed = 0.3f;
constexpr const char* kSorry = "Sorry! Ads failed to load!\n Check Internet Connection!";

bool FullScreen(AdsType t) { return t == AdsType::INTERSTITIAL || t == AdsType::REWARDED; }
}  // namespace

void AdsGlobalSystem::Awake() { Instance = this; }

void AdsGlobalSystem::Start() {
  engine::Log::Info("Ads Init");
  requestingAd_ = engine::Connection(
      SystemManager::OnRequestingAd,
      SystemManager::RequestingAdListener::Bind<&AdsGlobalSystem::OnRequestingAd>(this));
  isRemoteEnable = true;
  remoteInitialized_ = engine::Connection(
      RemoteManager::OnRemoteInitialized,
      engine::Delegate<void()>::Bind<&AdsGlobalSystem::OnRemoteInitialized>(this));
  // The bound member is virtual, so a derived override runs when the core raises the event. The
  // core must be set before Start, since the close event is connected only here.
  if (AdsManager)
    fullScreenClosed_ = engine::Connection(
        AdsManager->OnFullScreenClosed,
        engine::Delegate<void()>::Bind<&AdsGlobalSystem::OnFullScreenClosed>(this));
}

// Ending life_ turns off the guards held by completions still under way, so they skip this
// object's members but still call the requester. Instance is cleared only if it still points here,
// so a successor's registration survives.
void AdsGlobalSystem::OnDestroy() {
  requestingAd_.Reset();
  remoteInitialized_.Reset();
  fullScreenClosed_.Reset();
  life_.End();
  if (Instance == this) Instance = nullptr;
}

void AdsGlobalSystem::OnRemoteInitialized() { StartRoutine(LoadRemoteSettings()); }

engine::Routine AdsGlobalSystem::LoadRemoteSettings() {
  engine::Log::Info("Ads remote");
  // Copied by value before the wait: the record in force, the core's when there is one, serves as
  // the defaults for the load.
  const RemoteAdsData defaults = AdsManager ? *AdsManager->adsData : *adsData;
  engine::Task<std::shared_ptr<RemoteAdsData>> task =
      RemoteManager::LoadAsync<RemoteAdsData>(key, defaults);
  engine::WaitUntil done([task] { return task.IsCompleted(); });
  co_await done;
  try {
    // A null result leaves adsData as it was, and so does an exception; the core is initialised
    // below in each case.
    if (std::shared_ptr<RemoteAdsData> record = task.Result()) adsData = std::move(record);
  } catch (const std::exception& e) {
    // Treated as no record: the current one stays in force.
    engine::Log::Error(std::string("Ads: ") + e.what() + "; the current ad settings stay");
  }
  engine::Log::Info("Ads after");
  if (AdsManager) AdsManager->Initialize(adsData);
}

void AdsGlobalSystem::OnRequestingAd(AdsType adsType, const CompletionCallback& _endCallback) {
  engine::Log::Info("Call Ads Sub");
  CompletionCallback end = _endCallback;
  Show(
      adsType,
      [end](bool b) {
        if (end) end(b);
      },
      false);
}

bool AdsGlobalSystem::IsLoadAds(AdsType adsType, bool isBackButton) {
  if (!AdsManager) {
    engine::Log::Error("Ads: no pacing core in the scene: no ad is ready");
    return false;
  }
  if (isBackButton && !AdsManager->adsData->isBackButtonAdsActive) return false;
  // While the network has not reported its start-up, each readiness question asks the core to
  // start again, so a start that failed earlier gets another chance.
  if (!AdsManager->isInitialized) AdsManager->Initialize(adsData);
  return AdsManager->IsLoadedAds(adsType);
}

bool AdsGlobalSystem::RefuseWhileBusy(AdsType adsType, const CompletionCallback& onShowSuccess) {
  // Banner requests never count as busy and are never refused here.
  if (!busy_ || !FullScreen(adsType)) return false;
  engine::Log::Info("Ads: another ad is in progress; this request is answered not ready");
  if (adsType == AdsType::REWARDED) ToastMessage::Show(kSorry, kWhite, kToastSeconds, kToastSpeed);
  if (onShowSuccess) onShowSuccess(false);
  return true;
}

void AdsGlobalSystem::BeginBusy(AdsType adsType) {
  if (!FullScreen(adsType)) return;
  busy_ = true;
  completionArrived_ = false;
}

// Clears the flag at once when no ad is open. An interstitial reports its close before its
// completion, so it ends here; a reward earned with the ad still open leaves the flag to
// OnFullScreenClosed.
void AdsGlobalSystem::EndBusyOnCompletion() {
  completionArrived_ = true;
  if (!AdsManager || !AdsManager->fullScreenOpen()) busy_ = false;
}

void AdsGlobalSystem::OnFullScreenClosed() {
  if (completionArrived_) busy_ = false;
}

void AdsGlobalSystem::Show(AdsType adsType, CompletionCallback onShowSuccess, bool isBackButton) {
  engine::Log::Info("Ads SHow Call");
  if (RefuseWhileBusy(adsType, onShowSuccess)) return;
  if (ToastMessage::Instance == nullptr) {
    engine::Log::Error("Ads: no ToastMessage in the scene: the ad request is refused");
    if (onShowSuccess) onShowSuccess(false);
    return;
  }
  if (IsLoadAds(adsType, isBackButton)) {
    ToastMessage::Show("Ads Break!", kWhite, kToastSeconds, kToastSpeed);
    // Set before the delay, so a second request arriving during the break is refused.
    BeginBusy(adsType);
    if (OnAdsShowToggle) OnAdsShowToggle(true);
    CompletionCallback finish = [this, guard = life_.Guard(), adsType, onShowSuccess](bool b) {
      // The guard covers only the members; the requester gets its answer even if this component is
      // gone by then.
      if (guard) {
        if (FullScreen(adsType)) EndBusyOnCompletion();
        if (OnAdsShowToggle) OnAdsShowToggle(false);
      }
      if (onShowSuccess) onShowSuccess(b);
    };
    engine().tweens().DelayedCall(
        this, kBreakSeconds,
        [this, adsType, finish] {
          // Checked again because the core may have been unset during the break; finish still
          // runs, so the busy flag and the toggle are undone.
          if (AdsManager)
            AdsManager->Show(adsType, finish);
          else
            finish(false);
        },
        true);
    return;
  }
  if (adsType == AdsType::REWARDED) ToastMessage::Show(kSorry, kWhite, kToastSeconds, kToastSpeed);
  if (onShowSuccess) onShowSuccess(false);
}

// Shows a rewarded ad directly, with no toast, break, toggle or music pause, and drops the result.
// Busy is set before the show because the core may complete within the call; set afterwards, the
// flag would stay up with nothing left to clear it.
void AdsGlobalSystem::ShowRv() {
  if (busy_) return;
  if (!IsLoadAds(AdsType::REWARDED, false)) return;
  BeginBusy(AdsType::REWARDED);
  AdsManager->Show(AdsType::REWARDED, [this, guard = life_.Guard()](bool) {
    if (guard) EndBusyOnCompletion();
  });
}

// --- custom system ---------------------------------------------------------------------------

bool AdsCustomSystem::LevelQualifies(int32_t level, const InterstitialAdData& rule) {
  // 64 bits: level - 1 of the smallest level, and its remainder by -1, do not overflow.
  const int64_t from = static_cast<int64_t>(level) - 1;
  // With intervalRate 3 and activeLevel 5, level 4 gives 3 % 3 = 0 but is below 5, and level 7
  // gives 6 % 3 = 0 and qualifies. A rate of 0 keeps the difference itself, which is 0 only for
  // level 1.
  const int64_t remainder = rule.intervalRate == 0 ? from : from % rule.intervalRate;
  return remainder == 0 && level >= rule.activeLevel;
}

void AdsCustomSystem::Start() {
  AdsGlobalSystem::Start();
  requestInterstitial_ = engine::Connection(
      SystemManager::OnRequestInterstitialAds,
      SystemManager::RequestInterstitialAds::Bind<&AdsCustomSystem::RequestInterstitialAds>(this));
}

void AdsCustomSystem::OnDestroy() {
  AdsGlobalSystem::OnDestroy();
  requestInterstitial_.Reset();
}

// Sends the hub requests handled by the base class through the music pause too. ShowAds then names
// the base Show explicitly, as a virtual call would come back here without end.
void AdsCustomSystem::Show(AdsType adsType, CompletionCallback onShowSuccess, bool isBackButton) {
  ShowAds(adsType, std::move(onShowSuccess), isBackButton);
}

void AdsCustomSystem::RequestInterstitialAds(int32_t level,
                                             const CompletionCallback& onShowSuccess) {
  if (LevelQualifies(level, adsData->interstitialAdData)) {
    ShowAds(AdsType::INTERSTITIAL, onShowSuccess, false);
  } else if (onShowSuccess) {
    onShowSuccess(false);
  }
}

void AdsCustomSystem::ShowAds(AdsType adsType, CompletionCallback onShowSuccess,
                              bool isBackButton) {
  // Asked before the pause, although the base Show asks again: a refusal there would run the
  // wrapped callback, which could resume the music during the other request's break.
  if (RefuseWhileBusy(adsType, onShowSuccess)) return;  // the music stays as it is
  if (SettingManager::Instance == nullptr) {
    engine::Log::Error("Ads: no SettingManager in the scene: the ad request is refused");
    if (onShowSuccess) onShowSuccess(false);
    return;
  }
  SettingManager::Instance->PauseAudio();
  Ads::AdsManager* core = AdsManager;  // lives as long as this component
  AdsGlobalSystem::Show(
      adsType,
      [this, guard = life_.Guard(), core, onShowSuccess](bool b) {
        engine::Log::Warning(std::string("Add callback ") + (b ? "True" : "False"));
        // The guard comes first because core and resumeAtClose_ may be used only while this
        // component lives.
        if (guard && core && core->fullScreenOpen()) {
          // The ad still covers the game: the music waits for its close.
          resumeAtClose_ = true;
        } else if (SettingManager::Instance) {
          SettingManager::Instance->ResumeAudio();
        }
        if (onShowSuccess) onShowSuccess(b);
      },
      isBackButton);
}

void AdsCustomSystem::OnFullScreenClosed() {
  AdsGlobalSystem::OnFullScreenClosed();
  // Set only when a completion came with the ad still open; otherwise the completion itself
  // resumes the music.
  if (!resumeAtClose_) return;
  resumeAtClose_ = false;
  if (SettingManager::Instance) SettingManager::Instance->ResumeAudio();
}

}  // namespace Ads
