/*
 * Switches the break overlay as a unit: a single flag sets its opacity, its raycast blocking and
 * the engine's pointer capture, so they change together.
 */
#include "ads/ads_break_manager.h"

#include "engine/engine.h"
#include "engine/ui.h"

void AdsBreakManager::SetActive(bool active) {
  AdsBreakManager* self = Instance;
  if (self == nullptr || self->destroyed()) return;
  self->active_ = active;
  if (self->blockCanvas) {
    self->blockCanvas->alpha = active ? 1.0f : 0.0f;
    self->blockCanvas->blocksRaycasts = active;
    self->blockCanvas->interactable = active;
  }
  self->engine().SetPointerCapture(self, active);
}

bool AdsBreakManager::catching() { return Instance && !Instance->destroyed() && Instance->active_; }

// Gives the capture back, since an overlay destroyed during a break gets no later
// SetActive(false).
void AdsBreakManager::OnDestroy() {
  engine().SetPointerCapture(this, false);
  if (Instance == this) Instance = nullptr;
}
