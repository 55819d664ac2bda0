#include "crosspromo/more_games_button.h"

#include "crosspromo/cross_promo_manager.h"
#include "engine/node.h"
#include "hub/system_manager.h"

namespace CrossPromo {

bool MoreGamesButton::Wanted() {
  return CrossPromoManager::Instance != nullptr && CrossPromoManager::Instance->isActive();
}

void MoreGamesButton::Start() {
  if (button == nullptr) return;
  // A free function on the button's own event: it goes with the button, which, on a node of its
  // own, may be freed before this component's teardown.
  button->onClick.Subscribe(engine::Event<>::Listener::Bind<&MoreGamesButton::OnClick>());
  Update();
}

void MoreGamesButton::Update() {
  if (button) button->node().SetActive(Wanted());
}

void MoreGamesButton::OnClick() { CustomSystem::SystemManager::CrossPromo(true); }

}  // namespace CrossPromo
