#!/usr/bin/env bash
# The main job: installs missing Debian packages, builds the game into build/release and runs
# it. Arguments go to the program: scripts/run.sh --headless starts the bot driver.
#
# Everything the setup prints goes to stderr, so the program's stdout (the bot driver's line
# protocol) stays clean for whoever reads it.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

exec 3>&1 1>&2

ensure_packages
log_step "configuring build/release"
configure_preset release
log_step "building onestroke"
cmake --build "$ONESTROKE_ROOT/build/release" --target onestroke
log_step "running build/release/onestroke $*"
exec "$ONESTROKE_ROOT/build/release/onestroke" "$@" 1>&3 3>&-
