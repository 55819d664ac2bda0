// Where the logical display (540 x 960 by default) lies on the canvas: the largest rectangle of
// the display's shape that fits the canvas's backing store, centred, with bars on the other
// sides (the desktop window's letterbox). The renderer draws through it and the pointer maps
// back through it, so a press lands on what is drawn under it.
#pragma once

namespace backends::web {

struct CanvasView {
  float scale = 1;                 // canvas pixels per display pixel
  float offsetX = 0, offsetY = 0;  // canvas pixels, from the top left

  static CanvasView Fit(int canvasWidth, int canvasHeight, int displayWidth, int displayHeight) {
    CanvasView view;
    if (canvasWidth <= 0 || canvasHeight <= 0 || displayWidth <= 0 || displayHeight <= 0)
      return view;
    const float sx = static_cast<float>(canvasWidth) / static_cast<float>(displayWidth);
    const float sy = static_cast<float>(canvasHeight) / static_cast<float>(displayHeight);
    view.scale = sx < sy ? sx : sy;
    view.offsetX = (static_cast<float>(canvasWidth) - view.scale * displayWidth) / 2;
    view.offsetY = (static_cast<float>(canvasHeight) - view.scale * displayHeight) / 2;
    return view;
  }
};

}  // namespace backends::web
