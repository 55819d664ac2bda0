/*
 * Puts forwarding wrappers in front of four engine services, so that selected calls appear in the
 * bot driver's event stream while results and exceptions reach the caller as before. The
 * constructor replaces each service pointer that is set with a wrapper, which keeps the former
 * pointer as `inner`. Network and image loads emit two events, one at the call and one from a
 * continuation when the task ends. The service set then points into this object, so the object
 * must outlive its use.
 */
#include "recording_services.h"

#include <exception>
#include <memory>

namespace app {

namespace {

std::string ReachabilityName(engine::NetworkReachability r) {
  return std::string(engine::EnumName(r));  // "ViaLocalArea"
}

}  // namespace

struct ServiceRecorders::Http : engine::HttpClient {
  Http(engine::HttpClient* inner, BotDriver& driver) : inner(inner), driver(driver) {}
  engine::Task<engine::HttpResponse> Get(const std::string& url,
                                         const engine::HttpRequestOptions& options) override {
    // Emitted before forwarding, so that this event comes ahead of "done" even if the task is
    // already complete when Get returns.
    driver.Emit({{"kind", "http"},
                 {"op", "get"},
                 {"url", url},
                 {"timeout", options.timeoutSeconds},
                 {"connectTimeout", options.connectTimeoutSeconds},
                 {"maxBodyBytes", options.maxBodyBytes}});
    engine::Task<engine::HttpResponse> task = inner->Get(url, options);
    // `driver` and `url` are copied because the continuation may run after this call has returned,
    // when the reference to `url` may no longer be valid. It does not capture `this`.
    task.ContinueWith([d = driver, url](const engine::Task<engine::HttpResponse>& t) {
      const engine::HttpResponse& r = t.Result();
      d.Emit({{"kind", "http"},
              {"op", "done"},
              {"url", url},
              {"result", engine::HttpResultName(r.result)},
              {"status", r.status}});
    });
    return task;
  }
  // Not owned: the service behind must outlive the wrapper.
  engine::HttpClient* inner;
  BotEvents driver;
};

// Reachability is the one call reported here; the other reads are forwarded without an event.
struct ServiceRecorders::Device : engine::Device {
  Device(engine::Device* inner, BotDriver& driver) : inner(inner), driver(driver) {}
  engine::RuntimePlatform Platform() const override { return inner->Platform(); }
  bool IsEditor() const override { return inner->IsEditor(); }
  int TotalRamMegabytes() const override { return inner->TotalRamMegabytes(); }
  engine::NetworkReachability Reachability() const override {
    // Asked once, so the event and the caller are sure to see the same value.
    const auto r = inner->Reachability();
    driver.Emit({{"kind", "device"}, {"op", "Reachability"}, {"value", ReachabilityName(r)}});
    return r;
  }
  engine::LocalTime LocalNow() const override { return inner->LocalNow(); }
  engine::SysTime Now() const override { return inner->Now(); }
  engine::LocalTime ToLocal(engine::SysTime instant) const override {
    return inner->ToLocal(instant);
  }
  engine::Device* inner;
  BotEvents driver;
};

struct ServiceRecorders::Android : engine::AndroidBridge {
  Android(engine::AndroidBridge* inner, BotDriver& driver) : inner(inner), driver(driver) {}
  std::int32_t GetStaticIntField(std::string_view c, std::string_view f) override {
    return inner->GetStaticIntField(c, f);
  }
  bool IsNetworkAvailable() override {
    try {
      const bool available = inner->IsNetworkAvailable();
      driver.Emit({{"kind", "android"}, {"op", "IsNetworkAvailable"}, {"value", available}});
      return available;
    } catch (const std::exception& e) {
      // The failure is reported, then `throw;` passes on the same exception with its type intact,
      // so the caller's own handling is unchanged.
      driver.Emit({{"kind", "android"}, {"op", "IsNetworkAvailable"}, {"error", e.what()}});
      throw;
    }
  }
  engine::AndroidBridge* inner;
  BotEvents driver;
};

struct ServiceRecorders::Images : engine::ImageLoader {
  Images(engine::ImageLoader* inner, BotDriver& driver) : inner(inner), driver(driver) {}
  engine::Task<engine::ImageHandle> Load(const std::string& url,
                                         const engine::ImageLoadOptions& options) override {
    driver.Emit({{"kind", "images"}, {"op", "load"}, {"url", url}, {"useCache", options.useCache}});
    engine::Task<engine::ImageHandle> task = inner->Load(url, options);
    task.ContinueWith([d = driver, url](const engine::Task<engine::ImageHandle>& t) {
      Json event{{"kind", "images"}, {"op", "done"}, {"url", url}};
      // A faulted task has no result to read, only a stored exception, which must be rethrown to
      // get at its text. The event thus carries either "error" or "pictureId".
      if (t.IsFaulted()) {
        try {
          std::rethrow_exception(t.Error());
        } catch (const std::exception& e) {
          event["error"] = e.what();
        }
      } else {
        event["pictureId"] = t.Result().pictureId;
      }
      d.Emit(std::move(event));
    });
    return task;
  }
  void ClearCache() override {
    driver.Emit({{"kind", "images"}, {"op", "clear_cache"}});
    inner->ClearCache();
  }
  engine::ImageLoader* inner;
  BotEvents driver;
};

// Each wrapper takes the old pointer before the assignment overwrites it. A service that is null
// stays null, so code that tests for it still sees it as absent.
ServiceRecorders::ServiceRecorders(engine::Services& s, BotDriver& driver) {
  if (s.http) s.http = (http_ = std::make_unique<Http>(s.http, driver)).get();
  if (s.device) s.device = (device_ = std::make_unique<Device>(s.device, driver)).get();
  if (s.android) s.android = (android_ = std::make_unique<Android>(s.android, driver)).get();
  if (s.images) s.images = (images_ = std::make_unique<Images>(s.images, driver)).get();
}

// Defined here, where the nested types are complete: the header only declares them, and unique_ptr
// cannot delete an incomplete type.
ServiceRecorders::~ServiceRecorders() = default;

}  // namespace app
