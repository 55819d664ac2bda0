// The host core: the frame driver that every host stands on. It owns the engine and the
// preferences store, binds one service set into the engine and gives it the input source;
// each frame the service set moves on with real time first, then the engine runs its frame.
//
// Hosts are siblings on it: the headless host (src/backends/headless/) binds the scripted
// services and scripted input and drives whole frames of exact time; the desktop host
// (src/backends/sdl/) binds the service set the composition root made and drives real time.
//
// The service set is decided once: a host composes its binding (the set's services, some
// perhaps behind stand-ins it made) and binds it before the engine starts; from the first
// frame or the first component on, Bind refuses, and no one swaps a service pointer.
//
// Lifetime: the core ends a run in one fixed order. Its destructor first shuts the service
// set down (no worker posts to the engine's dispatcher any more), then destroys the engine
// and with it every component, then an owned service set, then the preferences store.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/preferences.h"
#include "engine/services.h"

namespace engine {

// A back end's set of services, as a host binds it.
class ServiceSet {
 public:
  virtual ~ServiceSet() = default;
  // The services as the engine sees them.
  virtual Services services() = 0;
  // Once per frame, before the engine's frame, with that frame's real delta.
  virtual void Advance(float realDelta) = 0;
  // Stops whatever would still reach the engine from another thread; idempotent.
  virtual void Shutdown() {}
  // Real seconds until Advance next has something to do (infinity: only what reaches the
  // engine's dispatcher, which wakes a sleeping host by itself). A host that sleeps between
  // frames waits no longer than this; the default, 0, keeps every frame running.
  virtual double IdleSeconds() const { return 0; }
  // The app went to the background (true) or came back: a set that buffers writes puts them
  // on disk now, since a backgrounded app may be killed without a quit.
  virtual void SetAppPaused(bool /*paused*/) {}
};

// What a host binds: the services as the engine will see them, some perhaps behind stand-ins
// that forward to the set's own (the bot driver's recorders), which `owned` keeps until the
// engine is gone.
struct ServiceBinding {
  Services services;
  std::vector<std::shared_ptr<void>> owned;
};

class HostCore {
 public:
  // Without a store the core keeps preferences in memory.
  explicit HostCore(std::unique_ptr<Preferences> prefs = nullptr);
  ~HostCore();
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;

  // Binds a service set the caller keeps alive for longer than this core. The engine sees
  // `binding`, which is the set's own services unless the host replaced some of them. Before
  // the engine starts only: once it ran a frame or holds a component, Bind throws
  // std::logic_error and the binding stays as it was. A later Bind before the start replaces
  // an earlier one (what that one owned stays until the end).
  void Bind(ServiceSet& set, ServiceBinding binding);
  void Bind(ServiceSet& set, const Services& binding) { Bind(set, ServiceBinding{binding, {}}); }
  void Bind(ServiceSet& set) { Bind(set, set.services()); }
  // Binds a service set that the core keeps until the engine is gone; a set bound before it
  // is no longer advanced but stays.
  void Bind(std::unique_ptr<ServiceSet> set, const Services& binding);
  // The binding the engine sees.
  const Services& services() const { return engine_->services(); }
  ServiceSet* serviceSet() const { return set_; }

  void SetInputSource(InputSource* input) { engine_->SetInputSource(input); }

  // One frame: the service set's due answers and audio time first, then the engine's frame.
  void Frame(float realDelta) {
    if (set_) set_->Advance(realDelta);
    engine_->Frame(realDelta);
  }

  // How long a host may sleep before the next frame: the engine's IdleSeconds and the
  // bound set's, whichever is sooner; `ambientSeconds` as in Engine::IdleSeconds.
  double IdleSeconds(double ambientSeconds = 0) const {
    const double engine = engine_->IdleSeconds(ambientSeconds);
    const double set = set_ ? set_->IdleSeconds() : engine;
    return set < engine ? set : engine;
  }

  Engine& engine() { return *engine_; }
  Preferences& prefs() { return *prefs_; }

 private:
  std::unique_ptr<Preferences> prefs_;
  std::vector<std::unique_ptr<ServiceSet>> ownedSets_;
  ServiceSet* set_ = nullptr;
  std::vector<std::shared_ptr<void>> standIns_;  // after the engine, before the sets
  std::unique_ptr<Engine> engine_;  // last: the engine goes first
};

}  // namespace engine
