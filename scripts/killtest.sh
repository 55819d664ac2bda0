#!/usr/bin/env bash
# The kill harness: plays the real game through its bot driver (`onestroke --headless
# --data-dir DIR`, docs/bot-protocol.md) and kills it with SIGKILL, N times (default 100),
# restarting it on the same data folder after each kill.
#
#   scripts/killtest.sh [N]            uses build/debug/onestroke (build it first)
#   ONESTROKE_BIN=path scripts/killtest.sh 1000
#
# Kills come in three kinds, taken in turn: at a random moment of play, during a level end
# (right after the stroke's last command went out, while the progress is being committed),
# and during a settings write. After each kill, before the game starts again, it checks the
# files the kill left:
#   corrupt  PRAGMA integrity_check of prefs.db (and of events.db where there is one) is not
#            "ok", or the game does not start again on the folder;
#   torn     the two progress keys disagree: current_level is not (game_level - 1) modulo
#            the catalogue size (the game starts from an empty folder, so they always agree
#            unless half a level end was stored);
#   lost     progress went backwards (game_level below the last one the driver confirmed),
#            or a setting holds neither its confirmed value nor the one being written.
# The last line is "N kills: T torn, L lost, C corrupt"; the exit status is 0 only when all
# three are 0. KILLTEST_VERBOSE=1 prints the stored progress after every kill. Needs the
# sqlite3 command-line shell (Debian package sqlite3).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kills="${1:-100}"
[[ "$kills" =~ ^[0-9]+$ ]] || { echo "usage: $0 [number of kills]" >&2; exit 2; }
bin="${ONESTROKE_BIN:-$root/build/debug/onestroke}"
[[ -x "$bin" ]] || { echo "error: no game binary at $bin (build it, or set ONESTROKE_BIN)" >&2; exit 2; }
# 77: skipped (CTest's SKIP_RETURN_CODE), not passed, when the checker is missing.
command -v sqlite3 >/dev/null || { echo "skipped: the sqlite3 shell is missing (apt-get install sqlite3)" >&2; exit 77; }

work="$(mktemp -d "${TMPDIR:-/tmp}/onestroke-killtest.XXXXXX")"
data="$work/data"
mkdir -p "$data"
bot_pid=""
cleanup() {
  if [[ -n "$bot_pid" ]]; then kill -9 "$bot_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# A write to a driver that was just killed must fail (EPIPE), not end this script.
trap '' PIPE

torn=0 lost=0 corrupt=0 level_end_kills=0 setting_kills=0 random_kills=0
acked_level=1           # the last game_level the driver confirmed
declare -A acked_setting=() pending_setting=()
catalogue=0
last_offset=0           # how far current_level lagged behind game_level at the last check
reply=""

fail_note() { printf 'kill %d: %s\n' "$1" "$2" >&2; }

# start_bot: starts the driver on the folder and reads its ready line.
start_bot() {
  coproc BOT { exec "$bin" --headless --data-dir "$data" 2>>"$work/stderr.log"; }
  bot_pid=$BOT_PID
  local line=""
  IFS= read -r -t 30 line <&"${BOT[0]}" || return 1
  [[ "$line" == *'"ready":true'* ]] || return 1
  note_acks "$line"
}

# note_acks LINE: remembers the progress and settings that a reply confirms as stored.
note_acks() {
  local line="$1" value key
  value="$(grep -o '"kind":"prefs","key":"game_level","value":-\?[0-9]*' <<<"$line" | tail -n 1 |
    sed 's/.*://')" || true
  [[ -n "$value" ]] && acked_level=$value
  for key in sound music vibration; do
    value="$(grep -o "\"kind\":\"prefs\",\"key\":\"setting_data_$key\",\"value\":[0-9]*" <<<"$line" |
      tail -n 1 | sed 's/.*://')" || true
    if [[ -n "$value" ]]; then
      acked_setting[$key]=$value
      unset "pending_setting[$key]"
    fi
  done
  return 0
}

# send JSON: one command and its reply (in $reply). Fails once the driver is gone.
send() {
  [[ -n "${BOT[1]:-}" ]] || return 1
  printf '%s\n' "$1" >&"${BOT[1]}" 2>/dev/null || return 1
  IFS= read -r -t 30 reply <&"${BOT[0]}" || return 1
  note_acks "$reply"
}

# post JSON: a command whose reply is never read (the kill comes first).
post() {
  [[ -n "${BOT[1]:-}" ]] || return 1
  printf '%s\n' "$1" >&"${BOT[1]}" 2>/dev/null || return 1
}

# kill_bot [delay]: SIGKILL after an optional pause, then reap.
kill_bot() {
  [[ -n "${1:-}" ]] && sleep "$1"
  kill -9 "$bot_pid" 2>/dev/null || true
  wait "$bot_pid" 2>/dev/null || true
  bot_pid=""
}

# A random pause of 0 to 12 ms: the driver reads the line, runs the frame and commits the
# level end (an fsync of a few ms) within it.
short_pause() { printf '0.%04d' $((RANDOM % 120)); }

# read_catalogue: the number of levels, which the agreement of the two keys depends on.
read_catalogue() {
  send '{"cmd":"state"}' || return 1
  catalogue="$(grep -o '"catalogueSize":[0-9]*' <<<"$reply" | sed 's/.*://')"
  ((catalogue > 0))
}

# stroke_commands (run in a subshell: it prints): the commands of one stroke through the markers on the board, one a line.
stroke_commands() {
  send '{"cmd":"state"}' || return 1
  local markers first=1 x y
  markers="$(grep -o '"x":-\?[0-9.e-]*,"y":-\?[0-9.e-]*' <<<"$reply")" || return 1
  while IFS= read -r pair; do
    x="$(sed -E 's/"x":([^,]*),.*/\1/' <<<"$pair")"
    y="$(sed -E 's/.*"y":(.*)/\1/' <<<"$pair")"
    if ((first)); then
      printf '{"cmd":"down","x":%s,"y":%s}\n' "$x" "$y"
      first=0
    else
      printf '{"cmd":"move","x":%s,"y":%s}\n' "$x" "$y"
    fi
  done <<<"$markers"
  printf '{"cmd":"up"}\n'
}

# solve: one whole level, confirmed, then Next.
solve() {
  local commands line
  commands="$(stroke_commands)" || return 1
  while IFS= read -r line; do send "$line" || return 1; done <<<"$commands"
  send '{"cmd":"wait","seconds":1.2}' || return 1
  send '{"cmd":"tap","button":"next"}' || return 1
}

# check_files N: the checks after kill N, on the files as the kill left them.
check_files() {
  local n="$1" verdict db rows game index
  for db in "$data/prefs.db" "$data/events.db"; do
    [[ -e "$db" ]] || continue
    verdict="$(sqlite3 -batch "$db" 'PRAGMA integrity_check' 2>&1 | head -n 5)" || true
    if [[ "$verdict" != ok ]]; then
      corrupt=$((corrupt + 1))
      fail_note "$n" "$(basename "$db"): $verdict"
      return
    fi
  done
  [[ -e "$data/prefs.db" ]] || return 0
  rows="$(sqlite3 -batch -separator ' ' "$data/prefs.db" \
    "SELECT key, value FROM prefs WHERE key IN ('game_level', 'current_level') OR key LIKE 'setting_data_%'" 2>&1)" || {
    corrupt=$((corrupt + 1))
    fail_note "$n" "prefs.db cannot be read: $rows"
    return
  }
  game="$(awk '$1 == "game_level" {print $2}' <<<"$rows")"
  index="$(awk '$1 == "current_level" {print $2}' <<<"$rows")"
  game="${game:-1}"
  index="${index:-0}"
  # A disagreement counts once, at the kill that made it (a build without the repair at
  # start-up would carry it on).
  local offset=$(( ((game - 1 - index) % catalogue + catalogue) % catalogue ))
  if ((offset != 0 && offset != last_offset)); then
    torn=$((torn + 1))
    fail_note "$n" "torn: game_level $game with current_level $index"
  fi
  last_offset=$offset
  if ((game < acked_level)); then
    lost=$((lost + 1))
    fail_note "$n" "lost: game_level $game after $acked_level was confirmed"
  fi
  [[ -n "${KILLTEST_VERBOSE:-}" ]] &&
    printf 'kill %d (%s): game_level %s, current_level %s, confirmed %s\n' "$n" "$kind" "$game" "$index" "$acked_level" >&2
  acked_level=$game  # what the next run starts from
  local key stored
  for key in sound music vibration; do
    stored="$(awk -v k="setting_data_$key" '$1 == k {print $2}' <<<"$rows")"
    [[ -n "${acked_setting[$key]:-}" ]] || { acked_setting[$key]=$stored; continue; }
    if [[ "$stored" != "${acked_setting[$key]}" && "$stored" != "${pending_setting[$key]:-x}" ]]; then
      lost=$((lost + 1))
      fail_note "$n" "lost: setting $key is '$stored', confirmed ${acked_setting[$key]}"
    fi
    acked_setting[$key]=$stored
    unset "pending_setting[$key]"
  done
}

start=$SECONDS
for ((n = 1; n <= kills; n++)); do
  if ! start_bot; then
    corrupt=$((corrupt + 1))
    fail_note "$n" "the game did not start on the folder: $(tail -n 2 "$work/stderr.log" 2>/dev/null)"
    kill_bot
    rm -rf "$data" && mkdir -p "$data"  # go on from a fresh folder
    acked_level=1
    last_offset=0
    acked_setting=()
    continue
  fi
  if ((catalogue == 0)) && ! read_catalogue; then
    echo "error: the driver reports no catalogue size" >&2
    exit 2
  fi
  case $((n % 3)) in
    0)  # during a level end: the stroke's last command goes out, the kill follows it
      level_end_kills=$((level_end_kills + 1))
      kind="level end"
      ((RANDOM % 2)) && { solve || true; }
      if commands="$(stroke_commands)"; then
        last="$(tail -n 1 <<<"$commands")"
        while IFS= read -r line; do send "$line" || break; done < <(head -n -1 <<<"$commands")
        post "$last" || true
        kill_bot "$(short_pause)"
      else
        kill_bot
      fi
      ;;
    1)  # during a settings write
      setting_kills=$((setting_kills + 1))
      kind="settings write"
      names=(sound music vibration)
      key="${names[RANDOM % 3]}"
      on=$([[ "${acked_setting[$key]:-1}" == 1 ]] && echo false || echo true)
      pending_setting[$key]=$([[ $on == true ]] && echo 1 || echo 0)
      post "{\"cmd\":\"setting\",\"type\":\"$key\",\"on\":$on}" || true
      kill_bot "$(short_pause)"
      ;;
    2)  # at a random moment of play
      random_kills=$((random_kills + 1))
      kind="random"
      (
        sleep "0.$(printf '%03d' $((RANDOM % 400)))"
        kill -9 "$bot_pid" 2>/dev/null
      ) &
      killer=$!
      while kill -0 "$bot_pid" 2>/dev/null; do solve 2>/dev/null || break; done
      wait "$killer" 2>/dev/null || true
      kill_bot
      pending_setting=()
      ;;
  esac
  check_files "$n"
done

printf 'killtest: %d kills in %ds (%d during level ends, %d during settings writes, %d at random moments); last game_level %d\n' \
  "$kills" $((SECONDS - start)) "$level_end_kills" "$setting_kills" "$random_kills" "$acked_level" >&2
printf '%d kills: %d torn, %d lost, %d corrupt\n' "$kills" "$torn" "$lost" "$corrupt"
((torn == 0 && lost == 0 && corrupt == 0))
