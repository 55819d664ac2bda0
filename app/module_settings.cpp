#include "modules.h"

namespace app {

AppModule SettingsModule() {
  AppModule module;
  module.name = "settings";
  return module;
}

}  // namespace app
