#include "app_module.h"
#include "modules.h"

namespace app {

std::vector<AppModule> Modules() {
  // Start-up order: settings and sound, widgets and the screen controller, analytics
  // and remote configuration, advertising, the game itself, then the reminders and the store
  // prompts.
  return {SettingsModule(), WidgetsModule(),       LobbyModule(), AnalyticsModule(), AdsModule(),
          GameplayModule(), NotificationsModule(), StoreModule()};
}

}  // namespace app
