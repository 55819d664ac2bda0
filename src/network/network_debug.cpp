/*
 * Turns the monitor's debug events into text lines cloned from a template and stacked under a
 * holder node. Show controls the subscription, and each event is logged, then added to a deque
 * that runs from oldest to newest and is laid out afresh.
 */
#include "network/network_debug.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "network/network_connection.h"

void NetworkDebug::Show(bool shown) {
  node().SetActive(shown);
  // shown() reads the subscription itself, so a repeated call does not subscribe twice.
  if (shown == this->shown()) return;
  if (shown) {
    subscription_ = engine::Connection(
        NetworkConnection::OnDebugEventLog,
        engine::Event<const std::string&, bool>::Listener::Bind<&NetworkDebug::OnDebugEventLog>(
            this));
  } else {
    subscription_.Reset();
  }
}

void NetworkDebug::OnDebugEventLog(const std::string& log, bool con) {
  const std::string line = "OnDebugEventLog : " + log;
  if (con)
    engine::Log::Info(line);
  else
    engine::Log::Error(line);
  // Checked after logging, so the event reaches the log even without the scene nodes.
  if (holder == nullptr || signalStrengthText == nullptr) return;

  while (lines_.size() >= kMaxLines) {
    engine::Text* oldest = lines_.front();
    // Taken out of the deque before its node is destroyed, so Layout never meets a dead line.
    lines_.pop_front();
    oldest->node().Destroy();
  }
  const engine::Node& model = signalStrengthText->node();
  engine::Node& clone = holder->CreateChild(model.name());
  clone.SetSize(model.size());
  clone.SetPivot(model.pivot());
  clone.SetLocalScale(model.localScale());
  clone.SetActive(true);
  auto& text = clone.AddComponent<engine::Text>();
  text.fontSize = signalStrengthText->fontSize;
  text.text = log;
  text.color = con ? engine::Color{1, 1, 1, 1} : engine::Color{1, 0, 0, 1};
  lines_.push_back(&text);
  Layout();
}

void NetworkDebug::Layout() {
  // Top down from the template's place, one line height apart.
  const engine::Node& model = signalStrengthText->node();
  const engine::Vec3 top = model.localPosition();
  const float step = model.size().y;
  float y = top.y;
  for (engine::Text* line : lines_) {
    line->node().SetLocalPosition({top.x, y, top.z});
    // With the template at y 100 and a height of 20, three lines stand at 100, 80 and 60.
    y -= step;
  }
}
