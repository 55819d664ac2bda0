/*
 * Builds the authoring screen's node tree and wires it up: camera, board, a fixed set of hidden
 * markers, then one "Editor" node holding both the level editor and the tool that drives it.
 * Button clicks call the tool, and the tool's notices come back as toasts. The returned
 * EditorParts are plain pointers into the screen, so they are good only while it is loaded.
 */
#include "editor_screen.h"

#include <string>
#include <utility>

#include "gameplay/editor_tool.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay_screen.h"
#include "engine/camera.h"
#include "engine/ui.h"
#include "ui/toast_message.h"

namespace app {

namespace {

constexpr engine::Color kFaultColor{1, 0.45f, 0.4f, 1};
constexpr engine::Color kInfoColor{1, 1, 1, 1};

// The tool's notices in the toast (none without a toast on a loaded screen).
void ShowNotice(const std::string& message, bool fault) {
  ToastMessage::Show(message, fault ? kFaultColor : kInfoColor, 2.0f, 0.3f);
}

// The name serves twice, for the node and for its picture: "Save" shows the sprite "button_Save".
engine::Button& ToolButton(engine::Node& parent, const char* name, float x, float y = -6) {
  engine::Node& node = parent.CreateChild(name);
  node.SetLocalPosition({x, y, 0});
  node.SetSize({2.5f, 1});
  node.AddComponent<engine::Image>().sprite = {std::string("button_") + name, 2.5f, 1};
  return node.AddComponent<engine::Button>();
}

// A caption on a button whose picture carries none.
engine::Button& Label(engine::Button& button, const char* text) {
  // The caption is a child as large as the button itself. The same button is returned, so the call
  // can wrap ToolButton.
  engine::Node& node = button.node().CreateChild("Label");
  node.SetSize(button.node().size());
  auto& label = node.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = 0.45f;
  label.color = {1, 1, 1, 1};
  return button;
}

}  // namespace

// Takes the target by value because the file and the play handler are moved out of it; the level
// stays shared.
EditorParts BuildEditorScreen(engine::Screen& screen, EditorTarget target) {
  EditorParts parts;
  auto& camera =
      screen.CreateRoot("Camera").AddComponent<engine::Camera>(BoardLayout::kOrthographicSize);
  parts.camera = &camera;

  engine::Node& boardRoot = screen.CreateRoot("Board");
  const BoardNodes board = BuildBoard(boardRoot);
  // All markers are made here and start hidden. Adding one in the editor can only use a marker
  // from this set, so markerCount limits the layout's size.
  for (int i = 0; i < target.markerCount; ++i) {
    engine::Node& marker = MakePoint(*board.pointHolder);
    marker.SetActive(false);
  }

  engine::Node& tools = screen.CreateRoot("Editor");
  auto& editor = tools.AddComponent<LevelEditorManager>();
  editor.questionImage = board.question;
  editor.answerImage = board.answer;
  editor.pointHolder = board.pointHolder;
  // A raw pointer, which keeps nothing alive; the `keep` copies in the click handlers do that.
  editor.levelData = target.level.get();
  editor.levelFile = std::move(target.file);
  parts.editor = &editor;
  // The buttons' handlers keep the asset alive as long as the screen.
  auto keep = target.level;
  auto& tool = tools.AddComponent<EditorTool>();
  tool.editor = &editor;
  tool.camera = &camera;
  tool.boardHalfSize = BoardLayout::kPictureSize / 2;
  tool.onPlay = std::move(target.onPlay);
  parts.tool = &tool;
  // The tool's own event, gone with it: the toast listener needs no unsubscribing.
  tool.OnNotice.Subscribe(engine::Delegate<void(const std::string&, bool)>::Bind<&ShowNotice>());
  // Buttons are 2.5 wide and 3 apart, leaving gaps of 0.5. The second row, at -1.5 and 1.5, sits
  // 1.2 lower and is centred under those gaps.
  parts.reset = &ToolButton(tools, "Reset", -3);
  // `keep` is captured but not used in the body: holding the reference is its whole purpose.
  parts.reset->onClick.Subscribe([&tool, keep] { tool.Reset(); });
  parts.load = &ToolButton(tools, "Load", 0);
  parts.load->onClick.Subscribe([&tool, keep] { tool.Load(); });
  parts.save = &ToolButton(tools, "Save", 3);
  parts.save->onClick.Subscribe([&tool, keep] { tool.Save(); });
  parts.hide = &Label(ToolButton(tools, "Hide", -1.5f, -7.2f), "Hide");
  parts.hide->onClick.Subscribe([&tool, keep] { tool.HideSelected(); });
  parts.play = &Label(ToolButton(tools, "Play", 1.5f, -7.2f), "Play");
  parts.play->onClick.Subscribe([&tool, keep] { tool.Play(); });
  // Last, because it needs the level, the pictures and the marker children in place.
  editor.LoadData();
  return parts;
}

}  // namespace app
