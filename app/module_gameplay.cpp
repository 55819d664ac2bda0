#include "modules.h"

namespace app {

AppModule GameplayModule() {
  AppModule module;
  module.name = "gameplay";
  return module;
}

}  // namespace app
