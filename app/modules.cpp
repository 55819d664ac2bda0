#include "app_module.h"
#include "modules.h"

namespace app {

std::vector<AppModule> Modules() {
  // Start-up order: settings and screens, analytics and remote configuration, then
  // the game itself.
  return {SettingsModule(), AnalyticsModule(), GameplayModule()};
}

}  // namespace app
