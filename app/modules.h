// One function per subsystem module, each in its own app/module_<name>.cpp.
#pragma once

#include "app_module.h"

namespace app {

AppModule SettingsModule();   // settings, sound and haptics, shake detector
AppModule WidgetsModule();    // toast and widgets, links and sharing, screen controller
AppModule LobbyModule();      // the lobby screen and the loading display
AppModule AnalyticsModule();  // analytics services and remote configuration
AppModule CrossPromoModule();  // the cross-promotion record, panel and tiles
AppModule NetworkModule();     // the connectivity monitor and its debug panel
AppModule GameplayModule();   // drawing input, board, level play, editor

}  // namespace app
