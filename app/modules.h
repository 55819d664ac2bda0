// One function per subsystem module, each in its own app/module_<name>.cpp.
#pragma once

#include "app_module.h"

namespace app {

AppModule SettingsModule();   // settings, sound and haptics, shake detector
AppModule WidgetsModule();    // toast and widgets, links and sharing, screen controller
AppModule LobbyModule();      // the lobby screen and the loading display
AppModule AnalyticsModule();  // analytics services and remote configuration
AppModule GameplayModule();   // drawing input, board, level play, editor
AppModule NotificationsModule();  // reminders scheduled while the player is away
AppModule StoreModule();          // store review and update prompts, the review pre-prompt

}  // namespace app
