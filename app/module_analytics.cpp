#include "modules.h"

namespace app {

AppModule AnalyticsModule() {
  AppModule module;
  module.name = "analytics";
  return module;
}

}  // namespace app
