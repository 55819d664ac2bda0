#!/usr/bin/env bash
# Runs the extracted package with the source checkout and the build tree hidden: called by
# package_test.sh inside a private mount namespace (unshare --mount), it lays an empty file
# system over both, so any path of the checkout the game still used would be missing. It runs
# from a copy outside the checkout, since the checkout disappears under it.
#   hidden_runs.sh ROOT WORK APP_ID VERSION BUILD CHECKOUT
set -euo pipefail
trap 'echo "FAIL: hidden_runs.sh, line $LINENO: $BASH_COMMAND"' ERR
root="$1" work="$2" app_id="$3" version="$4" build="$5" checkout="$6"
game="$root/usr/games/onestroke"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for dir in "$build" "$checkout"; do
  [[ -d "$dir" ]] || continue  # the build tree inside the checkout is hidden with it
  mount -t tmpfs -o size=1m,mode=0755 hidden "$dir"
done
[[ ! -e "$checkout/assets" && ! -e "$build/onestroke" ]] || {
  echo "FAIL: the checkout is still visible"
  exit 1
}
cd "$work"
export SDL_AUDIODRIVER=dummy HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
  XDG_CACHE_HOME="$work/home/cache"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME"

echo "onestroke --version: $("$game" --version)"
[[ "$("$game" --version)" == "onestroke $version" ]] || fail "--version"

# The program copied away from its tree: without assets it says where it looked, and --assets
# still names them.
mkdir -p "$work/lonely"
cp "$game" "$work/lonely/onestroke"
status=0
env -u DISPLAY "$work/lonely/onestroke" --headless </dev/null >/dev/null 2>"$work/lonely.err" ||
  status=$?
if ((status != 1)) || ! grep -q "assets are neither in $work/share/onestroke nor in" "$work/lonely.err"; then
  fail "without its assets the game did not say so (status $status): $(cat "$work/lonely.err")"
fi
echo '{"cmd":"quit"}' | env -u DISPLAY "$work/lonely/onestroke" --headless \
  --assets "$root/usr/share/onestroke" >"$work/lonely.out" 2>/dev/null || true
ready="$(head -n 1 "$work/lonely.out")"
[[ "$ready" == *'"ready":true'* ]] || fail "--assets does not name the assets: $ready"

# A bot session that plays level 1: one stroke through the markers the state reports.
coproc BOT { exec env -u DISPLAY "$game" --headless --data-dir "$work/bot" 2>"$work/bot.err"; }
# Kept apart: bash unsets BOT and BOT_PID as soon as the driver has ended.
# shellcheck disable=SC2153  # set by coproc
bot_in=${BOT[1]} bot_out=${BOT[0]} bot_pid=$BOT_PID
reply=""
send() {
  printf '%s\n' "$1" >&"$bot_in" && IFS= read -r -t 30 reply <&"$bot_out"
}
IFS= read -r -t 30 reply <&"$bot_out" || true
if [[ "$reply" != *'"ready":true'* ]]; then
  fail "the bot driver did not become ready: $(cat "$work/bot.err")"
else
  send '{"cmd":"state"}'
  markers="$(sed -n 's/.*"markers":\[\([^]]*\)\].*/\1/p' <<<"$reply")"
  mapfile -t points < <(grep -oE '"x":[-0-9.e]+,"y":[-0-9.e]+' <<<"$markers")
  if ((${#points[@]} < 2)); then
    fail "level 1 shows no markers: $reply"
  else
    send "{\"cmd\":\"down\",${points[0]}}"
    for point in "${points[@]:1}"; do send "{\"cmd\":\"move\",$point}"; done
    send '{"cmd":"up"}'
    if [[ "$reply" == *'"progressType":"Complete","level":1'* ]]; then
      echo "the bot solved level 1 through ${#points[@]} markers"
    else
      fail "the stroke did not solve level 1: $reply"
    fi
  fi
  send '{"cmd":"quit"}' || true
fi
wait "$bot_pid" || fail "the bot session ended with status $?"

# The window under Xvfb, started by the desktop entry's command: found by the entry's class,
# drawing the lobby. Xvfb keeps its screen in an XWD file (-fbdir), read here for the picture.
mkdir -p "$work/fb"
exec 4>"$work/display"
Xvfb -displayfd 4 -fbdir "$work/fb" -screen 0 540x960x24 -nolisten tcp 2>"$work/xvfb.err" &
xvfb=$!
exec 4>&-
for _ in $(seq 100); do [[ -s "$work/display" ]] && break; sleep 0.1; done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# Started the way the menu starts it: the desktop entry's command, found on PATH.
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app_id.desktop")"
read -r -a command <<<"$exec_line"
PATH="$root/usr/games:$PATH" "${command[@]}" >"$work/window.out" 2>"$work/window.err" &
game_pid=$!
window="$(timeout 20 xdotool search --sync --classname "^${app_id//./\\.}\$" | head -n 1)" || true
if [[ -z "$window" ]]; then
  fail "no window of class $app_id appeared: $(cat "$work/window.err")"
else
  [[ -n "$(xdotool search --class "^${app_id//./\\.}\$")" ]] || fail "the window's class is not $app_id"
  # The screen as XWD: a header (its size at 0), a colour map of 12-byte entries (their count
  # at 76), then rows of bytes_per_line (at 48) with 32-bit pixels, least significant byte
  # first (blue, green, red).
  xwd="$work/fb/Xvfb_screen0"
  field() { od -An -tu4 --endian=big -j "$1" -N 4 "$xwd" | tr -d ' '; }
  # pixel X Y: "R G B" of the screen there.
  pixel() {
    local at=$(($(field 0) + $(field 76) * 12 + $2 * $(field 48) + $1 * 4)) value
    value="$(od -An -tu4 --endian=little -j "$at" -N 4 "$xwd" | tr -d ' ')"
    echo $(((value >> 16) & 255)) $(((value >> 8) & 255)) $((value & 255))
  }
  # near X Y R G B: whether the pixel there is that colour, give or take a little (the window
  # may be drawn by another renderer than the screenshots').
  near() {
    local r g b
    read -r r g b < <(pixel "$1" "$2")
    ((r - $3 < 12 && $3 - r < 12 && g - $4 < 12 && $4 - g < 12 && b - $5 < 12 && $5 - b < 12))
  }
  # The lobby's background, its green Play button and blue Gallery button, where
  # packaging/screenshots/lobby.png has them (the loading display comes first).
  lobby=0
  for _ in $(seq 100); do
    if near 20 20 41 56 74 && near 180 390 63 174 90 && near 200 858 58 143 208; then
      lobby=1
      break
    fi
    sleep 0.2
  done
  cp "$xwd" "$work/lobby.xwd"
  if ((lobby)); then
    echo "the window shows the lobby (background, Play and Gallery where they belong)"
  else
    fail "the window shows no lobby: at (20,20) $(pixel 20 20), at Play $(pixel 180 390), at Gallery $(pixel 200 858)"
  fi
  if grep -q libonestroke_http "/proc/$game_pid/maps" 2>/dev/null; then
    module="$(grep -m 1 -o '/[^ ]*libonestroke_http.so' "/proc/$game_pid/maps" || true)"
    echo "HTTP module mapped from $module"
    [[ "$module" == "$root/usr/lib/onestroke/libonestroke_http.so" ]] ||
      fail "the HTTP module came from $module"
  fi
  xdotool key --window "$window" ctrl+q || true
fi
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$game_pid" 2>/dev/null; then
  kill "$game_pid"
  fail "the game did not quit on Ctrl+Q"
fi
wait "$game_pid" || fail "the window's game ended with status $?"
if grep -q "cannot be loaded\|assets are neither" "$work/window.err"; then
  fail "the game missed a file of its own: $(cat "$work/window.err")"
fi
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
exit $((failures > 0))
