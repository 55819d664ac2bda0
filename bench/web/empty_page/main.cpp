// The peer of the page's start benchmark: the least an emscripten page does to show a frame.
// main asks for one animation frame; it sizes the canvas to its box, fills it with the game's
// background colour and sets the same performance mark the game's host sets at its first frame,
// so the benchmark times both pages alike. Then nothing runs.
#include <emscripten.h>
#include <emscripten/html5.h>

// clang-format off
EM_JS(void, empty_page_draw, (), {
  const c = document.getElementById('canvas');
  const dpr = window.devicePixelRatio || 1;
  c.width = Math.max(1, Math.round(c.clientWidth * dpr));
  c.height = Math.max(1, Math.round(c.clientHeight * dpr));
  const x = c.getContext('2d', { alpha: false });
  x.fillStyle = 'rgb(41,56,74)';
  x.fillRect(0, 0, c.width, c.height);
  performance.mark('onestroke-first-frame');
});
// clang-format on

namespace {

EM_BOOL OnFrame(double, void*) {
  empty_page_draw();
  return EM_FALSE;
}

}  // namespace

int main() {
  emscripten_request_animation_frame(OnFrame, nullptr);
  return 0;
}
