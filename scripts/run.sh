#!/usr/bin/env bash
# The main job: installs missing Debian packages, builds the game into build/release and runs
# it. Arguments go to the program: scripts/run.sh --headless starts the bot driver.
#
# scripts/run.sh --web builds the browser bundle (build/web/dist) and serves it on
# http://127.0.0.1:8080/ until Ctrl+C; --web --build-only builds it and exits.
#
# Everything the setup prints goes to stderr, so the program's stdout (the bot driver's line
# protocol) stays clean for whoever reads it.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

exec 3>&1 1>&2

if [[ "${1:-}" == --web ]]; then
  shift
  build_only=0
  for arg in "$@"; do
    case "$arg" in
      --build-only) build_only=1 ;;
      *) die "scripts/run.sh --web takes only --build-only, not \"$arg\"" ;;
    esac
  done
  ensure_packages
  ensure_web_packages
  ensure_web_node_modules  # playwright-core, for web/bot.mjs
  web_env
  log_step "configuring build/web"
  configure_preset web
  log_step "building the browser bundle"
  cmake --build "$ONESTROKE_ROOT/build/web" --target onestroke_web_bundle
  log_step "build/web/dist is ready: any static server serves it as it is"
  ((build_only)) && exit 0
  exec node "$ONESTROKE_ROOT/web/serve.mjs" "$ONESTROKE_ROOT/build/web/dist" 8080 1>&3 3>&-
fi

ensure_packages
log_step "configuring build/release"
configure_preset release
log_step "building onestroke"
cmake --build "$ONESTROKE_ROOT/build/release" --target onestroke
log_step "running build/release/onestroke $*"
exec "$ONESTROKE_ROOT/build/release/onestroke" "$@" 1>&3 3>&-
