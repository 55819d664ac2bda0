#include "modules.h"

namespace app {

AppModule WidgetsModule() {
  AppModule module;
  module.name = "widgets";
  return module;
}

}  // namespace app
