// ReviewPrompt: the pre-prompt that joins the complete menu after the tenth solved level, once
// per install. Five stars under "Enjoying OneStroke?": four or five ask the hub for the store's
// review (SystemManager::AskReview), one to three thank the player with a toast. The choice is
// reported as the analytics event "review_prompt" with the number of stars.
//
// "Once per install" is the preference "review_prompt_shown", written (and committed) when the
// prompt shows, so a player who leaves without choosing is not asked again.
//
// Wiring: the stars sit under `panel`, which is hidden until the prompt shows; this component
// listens to the stars' events, so it must go before them: its node is a later sibling of the
// panel (siblings are destroyed last first, children before their parent).
#pragma once

#include <array>
#include <cstdint>

#include "engine/component.h"
#include "engine/event.h"
#include "hub/hub_types.h"

namespace engine {
class Node;
class Text;
}  // namespace engine
class RateStart;
class UIManager;

class ReviewPrompt : public engine::Component {
 public:
  static constexpr const char* kShownKey = "review_prompt_shown";
  static constexpr int32_t kAfterLevel = 10;
  static constexpr const char* kQuestion = "Enjoying OneStroke?";
  static constexpr const char* kThanks = "Thanks for the feedback!";
  static constexpr int32_t kReviewFrom = 4;  // stars from which the store's review is asked for
  static constexpr float kHideAfter = 0.6f;  // seconds the chosen stars stay in view

  // Scene data.
  UIManager* hud = nullptr;
  engine::Node* panel = nullptr;
  engine::Text* caption = nullptr;
  std::array<RateStart*, 5> stars{};  // their indices are 1 to 5

  void Start() override;
  void OnDestroy() override;

  bool shown() const;
  int32_t chosen() const { return chosen_; }  // 0 until a star was pressed

 private:
  void OnProgress(ProgressType progressType, int32_t level, int32_t score);
  void OnCompleteMenu();
  void OnNext();
  void OnStar(int32_t index);
  void Hide();

  engine::Connection progress_;
  engine::Connection completeMenu_;
  engine::Connection next_;
  std::array<engine::Connection, 5> starClicks_;
  bool pending_ = false;  // the tenth level was solved: show with the complete menu
  int32_t chosen_ = 0;
};
