// LevelEditorManager: the authoring tool for level assets. Its screen copies the board's
// layout (question and answer image, a point holder of marker children); the author places
// markers over the question picture by hand, then captures their positions into the asset.
// An existing asset can be laid out on the markers again for correction.
//
// The tool never makes or destroys markers: the screen provides as many children of the
// point holder as the largest level needs. Positions are local to the point holder, as the
// board reads them, so the two screens must place and scale their holders alike.
//
// SaveData also writes the asset to `levelFile` when one is set. The write is atomic and the
// asset changes only once it succeeded: a refused save (a marker off the picture, a full
// disk) throws an error naming the file and leaves asset and file as they were.
#pragma once

#include <filesystem>

#include "engine/component.h"
#include "gameplay/level_data.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

class LevelEditorManager : public engine::Component {
 public:
  // Scene data.
  engine::Image* questionImage = nullptr;
  engine::Image* answerImage = nullptr;
  engine::Node* pointHolder = nullptr;  // its children are the markers
  LevelData* levelData = nullptr;       // the asset being edited (not owned)
  std::filesystem::path levelFile;      // where SaveData writes it; empty: memory only

  // Clears the screen: no pictures, every marker hidden. The asset is not touched.
  void ResetData();
  // Lays the asset out: its pictures, and marker i at position i (the rest hidden).
  void LoadData();
  // Captures the shown markers' positions, in child order, into the asset (and its file).
  void SaveData();

  // The markers a screen gives the tool to edit `level`: as many as it has, and at least
  // kMinMarkers to place more.
  static constexpr int kMinMarkers = 32;
  static int MarkersFor(const LevelData& level);
};
