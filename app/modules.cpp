#include "app_module.h"
#include "modules.h"

namespace app {

std::vector<AppModule> Modules() {
  // Start-up order: settings and sound, widgets and the screen controller, analytics
  // and remote configuration, advertising, then the game itself.
  return {SettingsModule(), WidgetsModule(), LobbyModule(), AnalyticsModule(), AdsModule(),
          GameplayModule()};
}

}  // namespace app
