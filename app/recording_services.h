// Recorders of the platform calls that the connectivity monitor and the cross promotion make,
// for the bot driver's event stream: each one stands in front of the engine's service, passes
// every call on unchanged and reports it. They work in front of any back end's service.
//
// Put into the binding by the network module's recordServices, before the service set is
// bound; the host core keeps them until the engine is gone, and they fall silent once the
// driver is gone.
#pragma once

#include <memory>
#include <string>

#include "bot_driver.h"
#include "engine/engine.h"

namespace app {

class ServiceRecorders {
 public:
  // Stands in front of the binding's http, device, android and images services.
  ServiceRecorders(engine::Services& binding, BotDriver& driver);
  ~ServiceRecorders();
  ServiceRecorders(const ServiceRecorders&) = delete;
  ServiceRecorders& operator=(const ServiceRecorders&) = delete;

 private:
  struct Http;
  struct Device;
  struct Android;
  struct Images;
  std::unique_ptr<Http> http_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<Android> android_;
  std::unique_ptr<Images> images_;
};

}  // namespace app
