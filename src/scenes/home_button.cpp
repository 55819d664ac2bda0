/*
 * Connects the button's click to BackNavigation::GoBack until the component is destroyed.
 */
#include "scenes/home_button.h"

#include "engine/ui.h"
#include "scenes/back_navigation.h"

void HomeButton::Start() {
  if (button) onClick_ = engine::Connection(button->onClick, [] { BackNavigation::GoBack(); });
}

void HomeButton::OnDestroy() { onClick_.Reset(); }
