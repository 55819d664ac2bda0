#!/usr/bin/env bash
# The layer rules, checked on every #include of the project's own sources (CTest layer_rules):
#   src/engine/            includes only the engine
#   src/backends/<name>/   includes the engine, its own back end, and only the other back ends
#                          that `uses` below names for it (desktop -> sqlite: the event store
#                          stands on the SQLite layer; headless, desktop and web -> adsim:
#                          the simulated ad network); any other back end is refused, and
#                          <sqlite3.h> only in sqlite/ and the back ends that use it
#   src/<subsystem>/       the system: includes the engine and the system, never a back end;
#                          gameplay includes no widget (ui/)
# and neither the engine nor the system includes SQLite, libcurl or SDL headers.
# Prints each include that crosses a line, with its file and line; exits 1 when there is one.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root/src"

# Which back end may include which, the only crossings between back ends (CMakeLists.txt links
# the same): "<back end>=<allowed> <allowed>...".
uses=(
  "headless=adsim"
  "desktop=sqlite adsim"
  "web=adsim"
)
allowed_backends() {  # NAME: the back ends NAME may include, space-separated
  local entry
  for entry in "${uses[@]}"; do
    [[ "${entry%%=*}" == "$1" ]] && { echo "${entry#*=}"; return; }
  done
}

# Includes that are known to cross a line and are being moved; each one must go.
allowed=(
)

status=0
report() {  # FILE LINE INCLUDE WHY
  local key="$1:$3" a
  for a in "${allowed[@]}"; do [[ "$a" == "$key" ]] && return 0; done
  printf '%s:%s: includes "%s": %s\n' "src/$1" "$2" "$3" "$4"
  status=1
}

library_header='^(sqlite3\.h|curl/|SDL|SDL2/)'
quoted_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
angled_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*<([^>]*)>'
while IFS=: read -r file line text; do
  quoted="" angled=""
  if [[ "$text" =~ $quoted_include ]]; then quoted=${BASH_REMATCH[1]}; fi
  if [[ "$text" =~ $angled_include ]]; then angled=${BASH_REMATCH[1]}; fi
  layer=${file%%/*}
  case "$layer" in
    engine)
      [[ -n "$quoted" && "$quoted" != engine/* ]] &&
        report "$file" "$line" "$quoted" "the engine includes only the engine"
      [[ -n "$angled" && "$angled" =~ $library_header ]] &&
        report "$file" "$line" "$angled" "the engine uses no SQLite, libcurl or SDL"
      ;;
    backends)
      own=${file#backends/}
      own=${own%%/*}
      if [[ -n "$quoted" && "$quoted" == */* && "$quoted" != engine/* && "$quoted" != backends/$own/* ]]; then
        other=""
        if [[ "$quoted" == backends/*/* ]]; then other=${quoted#backends/}; other=${other%%/*}; fi
        if [[ -z "$other" || " $(allowed_backends "$own") " != *" $other "* ]]; then
          report "$file" "$line" "$quoted" \
            "back end $own includes the engine, itself and [$(allowed_backends "$own")] only"
        fi
      fi
      # SQLite is the sqlite back end's, and reaches only those that use it.
      if [[ -n "$angled" && "$angled" == sqlite3.h && "$own" != sqlite &&
            " $(allowed_backends "$own") " != *" sqlite "* ]]; then
        report "$file" "$line" "$angled" "back end $own does not use the sqlite back end"
      fi
      ;;
    *)
      [[ -n "$quoted" && "$quoted" == backends/* ]] &&
        report "$file" "$line" "$quoted" "the system reaches back ends through engine interfaces only"
      [[ -n "$angled" && "$angled" =~ $library_header ]] &&
        report "$file" "$line" "$angled" "the system uses no SQLite, libcurl or SDL"
      [[ "$layer" == gameplay && -n "$quoted" && "$quoted" == ui/* ]] &&
        report "$file" "$line" "$quoted" "gameplay raises notices; app/ wires them to widgets"
      ;;
  esac
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^[[:space:]]*#[[:space:]]*include' .  | sed 's|^\./||')

if ((status == 0)); then echo "layer rules hold"; fi
exit "$status"
