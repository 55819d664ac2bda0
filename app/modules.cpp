#include "app_module.h"
#include "modules.h"

namespace app {

std::vector<AppModule> Modules() {
  // Start-up order: settings and sound, widgets and the screen controller, analytics
  // and remote configuration, cross promotion and the connectivity monitor, then the game.
  return {SettingsModule(),   WidgetsModule(), LobbyModule(),   AnalyticsModule(),
          CrossPromoModule(), NetworkModule(), GameplayModule()};
}

}  // namespace app
