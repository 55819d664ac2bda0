// Page behaviour around the game's canvas: no context menu, no text selection by a long press,
// no pinch zoom (Safari's gesture events), and keys reach the game with the canvas focused.
(function () {
  const canvas = document.getElementById('canvas');
  const stop = (e) => e.preventDefault();
  canvas.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('dblclick', stop);
  canvas.addEventListener('pointerdown', () => canvas.focus({ preventScroll: true }));
})();
