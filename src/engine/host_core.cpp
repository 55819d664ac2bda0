#include "engine/host_core.h"

namespace engine {

HostCore::HostCore(std::unique_ptr<Preferences> prefs)
    : prefs_(prefs ? std::move(prefs) : std::make_unique<MemoryPreferences>()),
      engine_(std::make_unique<Engine>()) {
  engine_->SetPreferences(prefs_.get());
}

HostCore::~HostCore() {
  // No worker posts to the dispatcher from here on.
  if (set_) set_->Shutdown();
  for (auto& owned : ownedSets_)
    if (owned.get() != set_) owned->Shutdown();
  engine_.reset();  // every component, while the services it calls still live
  while (!ownedSets_.empty()) ownedSets_.pop_back();
}

void HostCore::Bind(ServiceSet& set, const Services& binding) {
  set_ = &set;
  engine_->SetServices(binding);
}

void HostCore::Bind(std::unique_ptr<ServiceSet> set, const Services& binding) {
  ownedSets_.push_back(std::move(set));
  Bind(*ownedSets_.back(), binding);
}

}  // namespace engine
