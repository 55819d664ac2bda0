// NetworkDebug: a debug panel that shows the connectivity monitor's steps as coloured lines,
// white for a step that succeeded and red for one that failed, newest at the bottom.
//
// It listens to NetworkConnection::OnDebugEventLog only while it is shown (Show(true)), so a
// hidden panel costs nothing and logs nothing, and it keeps the last kMaxLines lines: older
// ones are destroyed as new ones come.
#pragma once

#include <deque>
#include <string>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/ui.h"

class NetworkDebug : public engine::Component {
 public:
  static constexpr std::size_t kMaxLines = 50;

  // Scene data.
  engine::Node* holder = nullptr;              // where the lines go
  engine::Text* signalStrengthText = nullptr;  // the template each line is cloned from

  // Shows or hides the panel (this component's node) and subscribes or leaves accordingly.
  void Show(bool shown);
  bool shown() const { return subscription_.connected(); }

  // One debug event: logged, and added as a line.
  void OnDebugEventLog(const std::string& log, bool con);

  void OnDestroy() override { subscription_.Reset(); }

  std::size_t lineCount() const { return lines_.size(); }
  const std::deque<engine::Text*>& lines() const { return lines_; }

 private:
  void Layout();

  std::deque<engine::Text*> lines_;
  engine::Connection subscription_;
};
