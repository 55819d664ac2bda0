// The outside services the engine offers the system, one narrow interface each. A back end's
// service set (headless or desktop, an engine::ServiceSet) owns the implementations and fills
// this binding; the host core (engine/host_core.h) gives it to the engine, and components
// reach the services through the engine. Pointers are non-owning and outlive every screen.
#pragma once

#include "engine/services/ad_mediation_service.h"
#include "engine/services/analytics_platform_service.h"
#include "engine/services/android_service.h"
#include "engine/services/audio_service.h"
#include "engine/services/device_service.h"
#include "engine/services/haptics_service.h"
#include "engine/services/http_service.h"
#include "engine/services/image_loader_service.h"
#include "engine/services/notifications_service.h"
#include "engine/services/remote_config_service.h"
#include "engine/services/second_analytics_service.h"
#include "engine/services/store_service.h"
#include "engine/services/url_opener_service.h"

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
