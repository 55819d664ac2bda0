// UIManager: the gameplay HUD. The level caption, the Hint and Next buttons, the done icon
// and the confetti, with their animations. It raises OnNextEvent when Next is pressed and
// OnHintEvent (with a completion callback) when Hint is pressed; the level controller
// listens.
//
// The hint's completion callback may arrive frames later from the ad system, which lives on
// the permanent screen; it holds only a weak token of this component, so a callback that
// comes after the screen was unloaded does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/event.h"
#include "hub/hub_types.h"

namespace engine {
class Button;
class Node;
class ParticleEffect;
class Text;
}  // namespace engine

class UIManager : public engine::Component {
 private:
  engine::Event<> next_;
  engine::Event<const CompletionCallback&> hint_;
  engine::Event<> completeMenuShown_;

 public:
  static constexpr float kNextPopDelay = 0.5f;
  static constexpr float kNextPopSeconds = 0.3f;
  static constexpr float kNextPulseScale = 1.1f;
  static constexpr float kNextPulseSeconds = 1.0f;

  // Scene data.
  engine::Text* levelText = nullptr;
  engine::Button* nextButton = nullptr;
  engine::Button* hintButton = nullptr;
  engine::Node* doneIcon = nullptr;
  engine::ParticleEffect* confetti = nullptr;

  const engine::Sink<> OnNextEvent{next_};
  const engine::Sink<const CompletionCallback&> OnHintEvent{hint_};
  // Raised once the complete menu is up, for what joins it (the review pre-prompt).
  const engine::Sink<> OnCompleteMenuShown{completeMenuShown_};

  // "Level 07": at least two digits, zero-padded.
  static std::string Caption(int level);

  // Resets the HUD for a level: caption, Hint shown and usable, Next/done/confetti hidden, Next
  // at scale 0.
  void Setup(int level);
  // The level is solved: Hint takes no press from now on, and a hint answer still on its way
  // changes nothing; the next Setup gives the button back.
  void LockHint();
  // The solved state: done icon and confetti, Next pops in after a delay and pulses.
  void ShowCompleteMenu();

  void Start() override;
  void OnDestroy() override;

 private:
  void OnNextClicked();
  void OnHintClicked();
  static void SetShown(engine::Component* element, bool shown);

  std::shared_ptr<UIManager*> self_;  // weak handle for late callbacks
  std::uint64_t setupSerial_ = 0;     // a hint answer belongs to the Setup it was asked under
  bool hintLocked_ = false;
};
