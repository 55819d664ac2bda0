// GameplayManager: the board. It shows the question or the answer picture and lays the
// level's point markers over them, under the point holder. While a level is played the
// markers are shown but fully transparent (alpha 0): the cursor can touch them, the player
// cannot see them; a hint fades them in.
//
// Markers are pooled: a level change hides every marker and reuses them in pool order, so
// position i always gets pool entry i and a marker is made only when a level has more points
// than the pool holds. The pool only grows; markers die with the screen.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/ui.h"

class GameplayManager : public engine::Component {
 public:
  static constexpr float kHintFadeSeconds = 0.1f;

  // Scene data.
  engine::Image* questionImage = nullptr;
  engine::Image* answerImage = nullptr;  // in the same place as the question image
  engine::Node* pointHolder = nullptr;   // level positions are local to it
  engine::Template pointTemplate;        // root carries an Image and a collider

  std::vector<engine::Image*> points;         // the pool, in the order made
  std::vector<engine::Image*> currentPoints;  // the level's markers, in `positions` order

  // Puts a level on the board: every marker hidden, the pictures set, the question shown,
  // then one invisible marker shown per position.
  void Setup(const std::vector<engine::Vec2>& pointPositions, const engine::Sprite& questionSprite,
             const engine::Sprite& answerSprite);
  // Answer shown and question hidden when true; the reverse when false.
  void ShowAnswerImage(bool show);
  // Empties currentPoints; hides every pooled marker and sets its alpha to 0.
  void DeactivateAllPoints();
  // Shows every marker of the level again (after a stroke); alpha is left as it is.
  void ActiveCurrentPoints();
  // The first hidden marker of the pool, or a new one made from the template.
  engine::Image* GetPoint();
  // Fades every marker of the level to alpha 1 over kHintFadeSeconds.
  void ShowHint();
};
