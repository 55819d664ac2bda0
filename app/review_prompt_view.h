// The review pre-prompt's nodes on the gameplay screen: the question and five stars under the
// complete menu, wired to the HUD.
#pragma once

#include "engine/engine.h"

class ReviewPrompt;
class UIManager;

namespace app {

// Builds the prompt under `hudRoot` (the HUD's node). Call it after the HUD's own elements.
ReviewPrompt& BuildReviewPrompt(engine::Node& hudRoot, UIManager& hud);
// The prompt on the loaded gameplay screen, or null.
ReviewPrompt* FindReviewPrompt(engine::Engine& engine);

}  // namespace app
