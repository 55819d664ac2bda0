// Recorders of the platform calls that the connectivity monitor and the cross promotion make,
// for the bot driver's event stream: each one stands in front of the engine's service, passes
// every call on unchanged and reports it. They work in front of any back end's service.
//
// Installed into engine.services() by a module's installBot; each puts the service it stands
// in front of back when it goes (if it is still the one installed).
#pragma once

#include <memory>
#include <string>

#include "bot_driver.h"
#include "engine/engine.h"

namespace app {

class ServiceRecorders {
 public:
  // Stands in front of the engine's http, device, android and images services.
  ServiceRecorders(engine::Engine& engine, BotDriver& driver);
  ~ServiceRecorders();
  ServiceRecorders(const ServiceRecorders&) = delete;
  ServiceRecorders& operator=(const ServiceRecorders&) = delete;

 private:
  struct Http;
  struct Device;
  struct Android;
  struct Images;
  engine::Engine& engine_;
  std::unique_ptr<Http> http_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Android> android_;
  std::unique_ptr<Images> images_;
};

}  // namespace app
