// Screens: named trees of nodes made by builder functions. A screen is loaded
// asynchronously, either added to the loaded screens or replacing them all; its
// activation (running the builder) can be held back until allowed, and the
// operation is done only once the screen is active. Unloading destroys the screen
// with every object on it.
//
// Timing (frame step 9, "screen operations"): a load requested in a frame is ready
// (progress 0.9) in that frame's step 9, and becomes active in the first step 9 in
// which activation is allowed. An unload requested in a frame is done in that
// frame's step 9.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"

namespace engine {

class Engine;
class Node;
class Screen;

using ScreenBuilder = std::function<void(Screen&)>;

enum class LoadMode { Additive, Single };

struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  bool allowSceneActivation = true;
};

class Screen {
 public:
  Screen(Engine& engine, std::string name);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  const std::string& name() const { return name_; }
  Engine& engine() const { return *engine_; }
  Node& CreateRoot(std::string name);
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  Node* Find(std::string_view path) const;  // "root/child/..."

  // Runs when the screen begins to unload, before any of its nodes goes (the last added
  // first): whoever keeps pointers into the screen lets go of them here.
  void AtUnload(std::function<void()> call) { atUnload_.push_back(std::move(call)); }

 private:
  friend class Engine;
  friend class ScreenManager;
  void RunAtUnload();

  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<std::function<void()>> atUnload_;
};

class ScreenManager {
 public:
  explicit ScreenManager(Engine& engine) : engine_(engine) {}
  ~ScreenManager();

  void Register(std::string name, ScreenBuilder builder);
  bool IsRegistered(std::string_view name) const;

  // Builds a screen at once (the permanent screen at start-up, tests).
  Screen& LoadNow(std::string_view name, LoadMode mode = LoadMode::Additive);
  // Throws std::invalid_argument for a name that has no builder.
  std::shared_ptr<AsyncOperation> LoadAsync(std::string_view name, LoadMode mode);
  // Returns no operation (nullptr) for a name that is not loaded.
  std::shared_ptr<AsyncOperation> UnloadAsync(std::string_view name);

  // Raised after a screen's builder ran, before its components wake: a composition root may
  // add to every screen what every screen needs (the press feedback of its buttons).
  Sink<Screen&> OnBuilt{built_};

  Screen* Find(std::string_view name) const;
  bool IsLoaded(std::string_view name) const { return Find(name) != nullptr; }
  const std::vector<std::unique_ptr<Screen>>& loaded() const { return loaded_; }

  void Advance();  // frame step 9
  bool busy() const { return !pending_.empty(); }  // loads or unloads under way
  void UnloadAll();

 private:
  struct Pending {
    enum class Kind { Load, Unload } kind;
    std::string name;
    LoadMode mode;
    std::shared_ptr<AsyncOperation> op;
  };
  Screen& Build(const std::string& name, LoadMode mode);
  void Unload(Screen& screen);

  Engine& engine_;
  Event<Screen&> built_;
  std::map<std::string, ScreenBuilder, std::less<>> builders_;
  std::vector<std::unique_ptr<Screen>> loaded_;
  std::vector<Pending> pending_;
};

}  // namespace engine
