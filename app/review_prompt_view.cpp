#include "review_prompt_view.h"

#include <array>
#include <string>

#include "engine/ui.h"
#include "gameplay_screen.h"
#include "store/review_prompt.h"
#include "ui/rate_start.h"
#include "scene_element.h"

namespace app {

namespace {

constexpr float kStarSize = 0.8f;
constexpr float kStarGap = 0.95f;

}  // namespace

ReviewPrompt& BuildReviewPrompt(engine::Node& hudRoot, UIManager& hud) {
  // Below Next, at the bottom of the view: the question, then the row of stars.
  engine::Node& panel = Element(hudRoot, "ReviewPanel", {0, -7.3f, 0}, {8, 1.4f});
  panel.AddComponent<engine::PointerTarget>();  // a press on it is the UI's, not a stroke
  auto& caption = Element(panel, "Question", {0, 0.35f, 0}, {8, 0.6f}).AddComponent<engine::Text>();
  caption.fontSize = 0.42f;
  engine::Node& row = Element(panel, "Stars", {0, -0.3f, 0}, {5 * kStarGap, kStarSize});
  std::array<RateStart*, 5> stars{};
  for (int i = 0; i < 5; ++i) {
    engine::Node& star = Element(row, "Star" + std::to_string(i + 1), {(i - 2) * kStarGap, 0, 0},
                                 {kStarSize, kStarSize});
    auto& empty = star.AddComponent<engine::Image>();
    empty.sprite = {"star_empty", kStarSize, kStarSize};
    auto& button = star.AddComponent<engine::Button>();
    engine::Node& fill = Element(star, "Filled", {}, {kStarSize, kStarSize});
    fill.AddComponent<engine::Image>().sprite = {"star_full", kStarSize, kStarSize};
    auto& rate = star.AddComponent<RateStart>();
    rate.button = &button;
    rate.background = &empty;
    rate.starImage = fill.GetComponent<engine::Image>();
    stars[i] = &rate;
  }
  // A later sibling of the panel, so it goes before the stars it listens to.
  auto& prompt = hudRoot.CreateChild("ReviewPrompt").AddComponent<ReviewPrompt>();
  prompt.hud = &hud;
  prompt.panel = &panel;
  prompt.caption = &caption;
  prompt.stars = stars;
  return prompt;
}

ReviewPrompt* FindReviewPrompt(engine::Engine& engine) {
  engine::Screen* screen = engine.screens().Find(kGameplayScreen);
  engine::Node* node = screen ? screen->Find("HUD/ReviewPrompt") : nullptr;
  return node ? node->GetComponent<ReviewPrompt>() : nullptr;
}

}  // namespace app
