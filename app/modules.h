// One function per subsystem module, each in its own app/module_<name>.cpp.
#pragma once

#include "app_module.h"

class LoadingBar;
class RemoteManager;
class BackNavigation;
class SceneController;
class SettingManager;
class ShakeDetector;
class ShareManager;
class ToastMessage;
class UrlManager;
class AdsBreakManager;
class DemoAd;
namespace Ads {
class AdsCustomSystem;
class IronSourceAdsManager;
}  // namespace Ads
namespace engine {
class Node;
}  // namespace engine
namespace SDK::Analytics {
class AnalyticsManager;
class FirebasePushNotification;
class FirebaseSdk;
class GameAnalyticsSdk;
}  // namespace SDK::Analytics

namespace app {

AppModule SettingsModule();   // settings, sound and haptics, shake detector
AppModule WidgetsModule();    // toast and widgets, links and sharing, screen controller
AppModule LobbyModule();      // the lobby screen and the loading display
AppModule AnalyticsModule();  // analytics services and remote configuration
AppModule AdsModule();        // ad system, pacing core, adapters, overlay, the simulated network
AppModule CrossPromoModule();  // the cross-promotion record, panel and tiles
AppModule NetworkModule();     // the connectivity monitor and its debug panel
AppModule GameplayModule();   // drawing input, board, level play, editor
AppModule NotificationsModule();  // reminders scheduled while the player is away
AppModule StoreModule();          // store review and update prompts, the review pre-prompt

// What each module built on the permanent screen, kept in ctx.parts for as long as it stands.
struct SettingsParts {
  SettingManager* manager = nullptr;
  ShakeDetector* shakeDetector = nullptr;
};
struct WidgetsParts {
  UrlManager* links = nullptr;
  ShareManager* share = nullptr;
  ToastMessage* toast = nullptr;
  SceneController* screens = nullptr;
  BackNavigation* back = nullptr;  // the back key and the home button
};
struct LoadingParts {
  LoadingBar* bar = nullptr;
};
struct AnalyticsParts {
  SDK::Analytics::AnalyticsManager* manager = nullptr;
  SDK::Analytics::FirebaseSdk* firebase = nullptr;
  SDK::Analytics::GameAnalyticsSdk* gameAnalytics = nullptr;
  SDK::Analytics::FirebasePushNotification* push = nullptr;
  RemoteManager* remote = nullptr;
};

struct AdsParts {
  Ads::AdsCustomSystem* system = nullptr;
  Ads::IronSourceAdsManager* core = nullptr;
  AdsBreakManager* overlay = nullptr;
  DemoAd* demoAd = nullptr;
  engine::Node* banner = nullptr;  // the "Demo banner" strip
};

}  // namespace app
