#include "engine/host_core.h"

#include <stdexcept>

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
  standIns_.clear();
  while (!ownedSets_.empty()) ownedSets_.pop_back();
}

void HostCore::Bind(ServiceSet& set, ServiceBinding binding) {
  if (engine_->frameCount() > 0 || engine_->ComponentCount() > 0)
    throw std::logic_error(
        "the service set is decided before the engine starts: Bind came after its first frame "
        "or component");
  set_ = &set;
  engine_->SetServices(binding.services);
  for (auto& owned : binding.owned) standIns_.push_back(std::move(owned));
}

void HostCore::Bind(std::unique_ptr<ServiceSet> set, const Services& binding) {
  ServiceSet& bound = *set;
  Bind(bound, binding);  // refused: `set` goes, the binding stays
  ownedSets_.push_back(std::move(set));
}

}  // namespace engine
