#include "gameplay_screen.h"

#include <utility>

#include "gameplay/draw_cursor.h"
#include "gameplay/draw_line.h"
#include "gameplay/draw_manager.h"
#include "gameplay/first_level_guide.h"
#include "gameplay/game_manager.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/level_manager.h"
#include "gameplay/stroke_feedback.h"
#include "gameplay/ui_manager.h"
#include "review_prompt_view.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/ui.h"
#include "scenes/home_button.h"
#include "ui/button_effect.h"
#include "ui/toast_message.h"
#include "scene_element.h"

namespace app {

namespace {

constexpr engine::Color kMarkerColor{0.95f, 0.3f, 0.25f, 1};
constexpr engine::Color kLineColor{0.1f, 0.1f, 0.1f, 1};
constexpr engine::Color kGuideColor{1, 0.97f, 0.9f, 1};  // light on the dark backdrop

// The button's node takes the pointer (and Next's pop and pulse); its face, a child, carries
// the picture and the press feedback, so pressing never stops those animations.
engine::Button& MakeButton(engine::Node& parent, const char* name, engine::Vec3 at,
                           const char* picture) {
  engine::Node& node = Element(parent, name, at, {3, 1.2f});
  engine::Node& face = Element(node, "Face", {}, {3, 1.2f});
  face.AddComponent<engine::Image>().sprite = {picture, 3, 1.2f};
  node.AddComponent<ButtonEffect>().holder = &face;
  return node.AddComponent<engine::Button>();
}

// The stroke feedback's word for a close miss, in the toast (none without a toast).
void ShowAlmost(const std::string& text) {
  ToastMessage::Show(text, {1, 1, 1, 1}, 1.0f, 0.2f);
}

}  // namespace

BoardNodes BuildBoard(engine::Node& root) {
  const float s = BoardLayout::kPictureSize;
  BoardNodes board;
  board.question = &Element(root, "Question", {}, {s, s}).AddComponent<engine::Image>();
  board.answer = &Element(root, "Answer", {}, {s, s}).AddComponent<engine::Image>();
  board.answer->node().SetActive(false);
  board.pointHolder = &Element(root, "Points", {}, {s, s});
  return board;
}

engine::Node& MakePoint(engine::Node& parent) {
  const float r = BoardLayout::kPointRadius;
  engine::Node& point = Element(parent, "Point", {}, {2 * r, 2 * r});
  auto& image = point.AddComponent<engine::Image>();
  image.sprite = {"point", 2 * r, 2 * r};
  image.color = kMarkerColor;
  point.AddComponent<engine::CircleCollider>(r, false);
  return point;
}

engine::Node& MakeLine(engine::Node& parent) {
  engine::Node& node = parent.CreateChild("Line");
  auto& polyline = node.AddComponent<engine::Polyline>();
  polyline.width = BoardLayout::kLineWidth;
  polyline.color = kLineColor;
  node.AddComponent<DrawLine>().lineRenderer = &polyline;
  return node;
}

GameplayParts BuildGameplayScreen(engine::Screen& screen, std::vector<LevelData> levels) {
  return BuildGameplayScreen(screen, LevelStore(std::move(levels)));
}

GameplayParts BuildGameplayScreen(engine::Screen& screen, LevelStore levels) {
  auto& camera =
      screen.CreateRoot("Camera").AddComponent<engine::Camera>(BoardLayout::kOrthographicSize);

  auto& catalogue = screen.CreateRoot("Levels").AddComponent<LevelManager>();
  catalogue.levelDatas = std::move(levels);

  engine::Node& boardRoot = screen.CreateRoot("Board");
  const BoardNodes nodes = BuildBoard(boardRoot);
  auto& board = boardRoot.AddComponent<GameplayManager>();
  board.questionImage = nodes.question;
  board.answerImage = nodes.answer;
  board.pointHolder = nodes.pointHolder;
  board.pointTemplate = MakePoint;

  engine::Node& cursorNode = screen.CreateRoot("Cursor");
  cursorNode.SetActive(false);  // shown from the first stroke on
  const float cr = BoardLayout::kCursorRadius;
  cursorNode.SetSize({2 * cr, 2 * cr});
  cursorNode.AddComponent<engine::Image>().sprite = {"cursor", 2 * cr, 2 * cr};
  cursorNode.AddComponent<engine::CircleCollider>(cr, true);
  auto& cursor = cursorNode.AddComponent<DrawCursor>();

  auto& draw = screen.CreateRoot("Draw").AddComponent<DrawManager>();
  draw.mainCamera = &camera;
  draw.drawCursor = &cursor;
  draw.drawLineTemplate = MakeLine;

  engine::Node& hudRoot = screen.CreateRoot("HUD");
  auto& hud = hudRoot.AddComponent<UIManager>();
  auto& caption = Element(hudRoot, "Caption", {0, 6.4f, 0}, {6, 1}).AddComponent<engine::Text>();
  caption.fontSize = 0.8f;
  hud.levelText = &caption;
  // Side by side, never on one spot: a double click on Next must not press the next level's Hint.
  auto& hint = MakeButton(hudRoot, "Hint", {-2.4f, -6, 0}, "button_hint");
  auto& next = MakeButton(hudRoot, "Next", {2.4f, -6, 0}, "button_next");
  hud.hintButton = &hint;
  hud.nextButton = &next;
  // Home, in the top-left corner beside the caption: clear of the toast that hangs from the
  // top edge and of the buttons under the board.
  engine::Node& homeNode = Element(hudRoot, "Home", {-3.7f, 6.2f, 0}, {1.0f, 1.0f});
  homeNode.AddComponent<engine::Image>().sprite = {"button_home", 1.0f, 1.0f};
  auto& home = homeNode.AddComponent<engine::Button>();
  homeNode.AddComponent<HomeButton>().button = &home;
  engine::Node& done = Element(hudRoot, "Done", {0, 5, 0}, {1.2f, 1.2f});
  done.AddComponent<engine::Image>().sprite = {"icon_done", 1.2f, 1.2f};
  hud.doneIcon = &done;
  auto& confetti =
      Element(hudRoot, "Confetti", {0, 4, 0}, {9, 4}).AddComponent<engine::ParticleEffect>();
  hud.confetti = &confetti;
  BuildReviewPrompt(hudRoot, hud);

  auto& game = screen.CreateRoot("Game").AddComponent<GameManager>();
  game.drawManager = &draw;
  game.gameplayManager = &board;
  game.UIManager = &hud;

  auto& feedback = screen.CreateRoot("Feedback").AddComponent<StrokeFeedback>();
  feedback.gameManager = &game;
  feedback.board = &boardRoot;
  // Its notices go to the toast; the event dies with the component, so no unsubscribing.
  feedback.OnNotice.Subscribe(engine::Delegate<void(const std::string&)>::Bind<&ShowAlmost>());

  // The new player's guide: one line under the picture, above the buttons.
  engine::Node& guideRoot = screen.CreateRoot("Guide");
  auto& guideText =
      Element(guideRoot, "Line", {0, -4.55f, 0}, {8.6f, 0.7f}).AddComponent<engine::Text>();
  guideText.fontSize = 0.4f;
  guideText.color = kGuideColor;
  auto& guide = guideRoot.AddComponent<FirstLevelGuide>();
  guide.drawManager = &draw;
  guide.label = &guideText;

  GameplayParts parts{&camera, &catalogue, &board, &cursor, &draw, &hud, &hint, &next, &game};
  parts.feedback = &feedback;
  parts.guide = &guide;
  parts.home = &home;
  return parts;
}

}  // namespace app
