# shellcheck shell=bash
# Shared by run.sh, test.sh and bench.sh (sourced, not run).
#
# The Debian packages the project builds with are listed here and nowhere else. ensure_packages
# asks dpkg which of them are missing and calls apt-get only then, so a second run installs
# nothing and needs no root. Build directories are build/<preset> inside the repo; the presets
# themselves live in CMakePresets.json.
#
# Environment:
#   ONESTROKE_APT_DRY_RUN=1   print the apt-get commands instead of running them
#   ONESTROKE_SKIP_PACKAGES=1 do not check packages at all (non-Debian machines, own toolchain)

ONESTROKE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Everything a plain Debian 12 system lacks to build, test and benchmark the project. The
# sanitizer runtimes (libasan8, libubsan1, libtsan2) come with g++; setarch comes with util-linux,
# which every Debian system has.
ONESTROKE_PACKAGES=(
  g++
  cmake
  ninja-build
  git
  pkg-config
  libsqlite3-dev
  sqlite3
  libcurl4-openssl-dev
  # libcurl verifies HTTPS peers against the system's CA bundle; without it every fetch fails
  # with "Problem with the SSL CA cert" (installed with --no-install-recommends it is not pulled in).
  ca-certificates
  nlohmann-json3-dev
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libsigc++-3.0-dev
  libbox2d-dev
  libtweeny-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core xvfb xdotool xauth
  libsystemd-dev dbus
  # The window test that watches which files the frames' thread changes traces the game.
  strace
  # SDL's message window (a refused start) draws with X core fonts when zenity is missing,
  # and the window tests find it with xwininfo.
  xfonts-base x11-utils
  # scripts/package.sh and the package test (tests/package/): dpkg-shlibdeps, the checkers of
  # the package, its menu entry and AppStream data; dunst, a real notification server for the
  # reminder test.
  dpkg-dev lintian desktop-file-utils appstream dunst
)

# WEB: what the browser build needs on top (Debian's emscripten: clang 14, binaryen, libc++ for
# WebAssembly). Node.js and its npm come with the machine (20 or later: the tests run wasm tail
# calls; Debian's npm package conflicts with that node).
# The browser tests drive Debian's chromium through playwright-core from the npm registry
# (web/package-lock.json; it downloads no browser); the page serves DejaVu Sans as its font.
ONESTROKE_WEB_PACKAGES=(
  emscripten
  chromium
  fonts-dejavu-core
)

# FUZZ: what scripts/fuzz.sh needs on top of the list above (clang 14 ships libFuzzer and the
# sanitizer runtimes in its libclang-rt package). Installed by fuzz.sh only.
ONESTROKE_FUZZ_PACKAGES=(
  clang
  libclang-rt-14-dev
)

log_step() { printf '\n== %s\n' "$*" >&2; }
die() {
  printf 'error: %s\n' "$*" >&2
  exit 1
}

# Prints the given packages that dpkg does not report as installed, one a line.
missing_packages() {
  local pkg status
  for pkg in "$@"; do
    status="$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)"
    [[ "$status" == installed ]] || printf '%s\n' "$pkg"
  done
}

# Installs whichever of ONESTROKE_PACKAGES (or the given list) are missing, as root directly
# or through sudo.
ensure_packages() {
  [[ "${ONESTROKE_SKIP_PACKAGES:-}" == 1 ]] && return 0
  local wanted=("${ONESTROKE_PACKAGES[@]}")
  (($#)) && wanted=("$@")
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    die "dpkg-query/apt-get not found: these scripts install packages on Debian 12 only." \
      "Install the equivalents of: ${wanted[*]}, then rerun with ONESTROKE_SKIP_PACKAGES=1."
  fi

  local missing=()
  mapfile -t missing < <(missing_packages "${wanted[@]}")
  ((${#missing[@]} == 0)) && return 0

  local as_root=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null ||
      die "missing Debian packages: ${missing[*]}." \
        "Installing them needs root: run this script as root, or install sudo and rerun."
    as_root=(sudo)
  fi
  # Noninteractive so that it runs without a terminal (CI has no stdin); the lock timeout waits
  # for an unattended upgrade instead of failing at once.
  local apt=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300)

  log_step "installing missing Debian packages: ${missing[*]}"
  if [[ "${ONESTROKE_APT_DRY_RUN:-}" == 1 ]]; then
    printf 'dry run, would run:\n  %s update\n  %s install -y --no-install-recommends %s\n' \
      "${apt[*]}" "${apt[*]}" "${missing[*]}" >&2
    return 0
  fi
  "${apt[@]}" update >&2 || die "apt-get update failed"
  "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >&2 ||
    die "apt-get install failed for: ${missing[*]}"

  mapfile -t missing < <(missing_packages "${wanted[@]}")
  ((${#missing[@]} == 0)) || die "still missing after apt-get install: ${missing[*]}"
}

ensure_fuzz_packages() { ensure_packages "${ONESTROKE_FUZZ_PACKAGES[@]}"; }
ensure_web_packages() { ensure_packages "${ONESTROKE_WEB_PACKAGES[@]}"; }

# The browser tests' npm packages, exactly as web/package-lock.json pins them, installed into
# web/node_modules when missing or older than the lock file.
ensure_web_node_modules() {
  local web="$ONESTROKE_ROOT/web"
  if [[ -d "$web/node_modules/playwright-core" && "$web/node_modules" -nt "$web/package-lock.json" ]]; then
    return 0
  fi
  command -v npm >/dev/null || die "npm is missing: the browser tests need Node.js 20 with npm"
  log_step "installing the browser tests' npm packages (web/package-lock.json)"
  (cd "$web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2) ||
    die "npm ci failed in web/"
  touch "$web/node_modules"
}

# emcc's JavaScript optimiser needs Debian's acorn, which lives outside node's default path.
web_env() { export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}; }

# configure_preset NAME [extra cmake args...]: configures build/NAME from CMakePresets.json.
# Reconfiguring an existing directory is cheap and changes nothing; a directory that an earlier
# hand-run cmake made with another generator gets a fresh cache instead of an error.
configure_preset() {
  local name="$1"
  shift
  local dir="$ONESTROKE_ROOT/build/$name"
  if [[ -f "$dir/CMakeCache.txt" ]] &&
    ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    printf 'note: %s was made with another generator; starting its cache afresh\n' "$dir" >&2
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  (cd "$ONESTROKE_ROOT" && cmake --preset "$name" "$@")
}
