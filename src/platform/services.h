// The outside services the engine offers the system, one narrow interface each. A back end
// (headless or desktop) owns the implementations and fills this set; components reach them
// through the engine. Pointers are non-owning and outlive every screen.
#pragma once

#include "platform/services/ad_mediation.h"
#include "platform/services/analytics_platform.h"
#include "platform/services/android.h"
#include "platform/services/audio.h"
#include "platform/services/device.h"
#include "platform/services/haptics.h"
#include "platform/services/http.h"
#include "platform/services/image_loader.h"
#include "platform/services/notifications.h"
#include "platform/services/remote_config.h"
#include "platform/services/second_analytics.h"
#include "platform/services/store.h"
#include "platform/services/url_opener.h"

namespace engine {

struct Services {
  AudioSystem* audio = nullptr;
  Haptics* haptics = nullptr;
  Device* device = nullptr;
  AndroidBridge* android = nullptr;
  HttpClient* http = nullptr;
  UrlOpener* urlOpener = nullptr;
  ImageLoader* images = nullptr;
  Notifications* notifications = nullptr;
  RemoteConfigService* remoteConfig = nullptr;
  AnalyticsPlatform* analyticsPlatform = nullptr;
  AnalyticsService* analytics = nullptr;  // the first analytics service
  PushMessaging* push = nullptr;
  SecondAnalyticsService* secondAnalytics = nullptr;
  AdMediation* ads = nullptr;
  AppStore* store = nullptr;
};

}  // namespace engine
