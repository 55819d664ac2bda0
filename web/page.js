// Page behaviour around the game's canvas: no context menu, no text selection by a long press,
// no pinch zoom (Safari's gesture events), keys reach the game with the canvas focused, and a
// page restored from the back-forward cache reloads.
(function () {
  const canvas = document.getElementById('canvas');
  const stop = (e) => e.preventDefault();
  canvas.addEventListener('contextmenu', stop);
  document.addEventListener('selectstart', stop);
  document.addEventListener('gesturestart', stop);
  document.addEventListener('dblclick', stop);
  canvas.addEventListener('pointerdown', () => canvas.focus({ preventScroll: true }));
  // pagehide ended the game (its quit path); a page the browser brings back from its
  // back-forward cache starts afresh, with the progress it stored.
  addEventListener('pageshow', (e) => {
    if (e.persisted) location.reload();
  });
})();
