/*
 * Lays a level's markers out from a reusable pool and switches between the two pictures. A
 * marker's active flag doubles as its in-use mark: Setup frees them all, then claims one per
 * position through GetPoint. With 3 pooled and 5 positions, two more are made.
 */
#include "gameplay/gameplay_manager.h"

#include <stdexcept>

#include "engine/node.h"

void GameplayManager::Setup(const std::vector<engine::Vec2>& pointPositions,
                            const engine::Sprite& questionSprite,
                            const engine::Sprite& answerSprite) {
  // Must come first: GetPoint passes over active markers, so the old level's would stay on the
  // board and the pool would grow.
  DeactivateAllPoints();
  if (questionImage) questionImage->sprite = questionSprite;
  if (answerImage) answerImage->sprite = answerSprite;
  ShowAnswerImage(false);
  for (const engine::Vec2& position : pointPositions) {
    engine::Image* marker = GetPoint();
    engine::Node& markerNode = marker->node();
    markerNode.SetLocalPosition({position.x, position.y, 0});
    // Claims the marker; left hidden, GetPoint would return it again for the next position.
    markerNode.SetActive(true);
    engine::Fade(*marker, 0, 0);
    currentPoints.push_back(marker);
  }
}

void GameplayManager::ShowAnswerImage(bool show) {
  if (answerImage) answerImage->node().SetActive(show);
  if (questionImage) questionImage->node().SetActive(!show);
}

void GameplayManager::DeactivateAllPoints() {
  currentPoints.clear();
  for (engine::Image* marker : points) {
    marker->node().SetActive(false);
    engine::Fade(*marker, 0, 0);
  }
}

void GameplayManager::ActiveCurrentPoints() {
  for (engine::Image* marker : currentPoints) marker->node().SetActive(true);
}

engine::Image* GameplayManager::GetPoint() {
  for (engine::Image* marker : points)
    if (!marker->node().activeSelf()) return marker;
  if (!pointTemplate || !pointHolder)
    throw std::logic_error("the board has no point template or point holder");
  engine::Node& made = engine().Instantiate(pointTemplate, *pointHolder);
  auto* image = made.GetComponent<engine::Image>();
  if (!image) {
    // Not pooled yet, so without this it would linger under the holder.
    made.Destroy();
    throw std::logic_error("the point template's root has no image element");
  }
  points.push_back(image);
  return image;
}

void GameplayManager::ShowHint() {
  for (engine::Image* marker : currentPoints) engine::Fade(*marker, 1, kHintFadeSeconds);
}
