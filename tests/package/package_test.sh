#!/usr/bin/env bash
# The Debian package, checked from outside: scripts/package.sh makes it from the build given
# (CTest passes its own, the debug build), then
#   - lintian (no error), desktop-file-validate and appstreamcli validate --no-net pass;
#   - its file list is exactly what the install rules promise (packaging/install.cmake): the
#     game, its helpers, every asset, the entry, the icons, AppStream data, the man page and
#     the Debian documents; its dependencies are run-time packages only;
#   - the version agrees everywhere: the package, --version, the AppStream release, the man page;
#   - the man page covers every command and option that --help lists;
#   - dpkg installs it into an empty root and removes it again leaving no file behind;
#   - the extracted package runs with the checkout and the build tree hidden (a private mount
#     namespace with an empty file system over them, tests/package/hidden_runs.sh): --version,
#     a bot session that plays level 1, and the window under Xvfb, whose class matches the
#     desktop entry, drawing the lobby.
# Exit status 77 (skipped) when a tool is missing or a mount namespace cannot be made.
set -euo pipefail
trap 'echo "FAIL: package_test.sh, line $LINENO: $BASH_COMMAND"' ERR
build="$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
checkout="$(cd "$here/../.." && pwd)"

for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli Xvfb xdotool \
  unshare od; do
  command -v "$tool" >/dev/null || {
    echo "SKIPPED: $tool is missing (scripts/test.sh installs it)"
    exit 77
  }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
step() { printf '\n-- %s\n' "$*"; }

vars="$build/packaging/debian/vars"
version="$(sed -n 's/^version=//p' "$vars")"
app_id="$(sed -n 's/^app_id=//p' "$vars")"
arch="$(dpkg --print-architecture)"

step "scripts/package.sh --build-dir $build"
if ! ONESTROKE_SKIP_PACKAGES=1 "$checkout/scripts/package.sh" --build-dir "$build" \
  --out "$work/out" >"$work/package.out" 2>"$work/package.log"; then
  cat "$work/package.log"
  echo "FAIL: scripts/package.sh failed"
  exit 1
fi
deb="$(tail -n 1 "$work/package.out")"
echo "$deb"
[[ "$deb" == "$work/out/onestroke_${version}_${arch}.deb" && -f "$deb" ]] ||
  fail "the script's last line is not the package onestroke_${version}_${arch}.deb: '$deb'"

step "lintian"
lintian --fail-on error --suppress-tags binary-has-unneeded-section "$deb" 2>&1 |
  grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports an error"

root="$work/root"
dpkg-deb -x "$deb" "$root"
step "desktop-file-validate, appstreamcli validate --no-net"
desktop="$root/usr/share/applications/$app_id.desktop"
metainfo="$root/usr/share/metainfo/$app_id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate: $metainfo"
for line in "Categories=Game;LogicGame;" "Icon=$app_id" "Terminal=false" "Exec=onestroke" \
  "StartupWMClass=$app_id"; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done

step "the file list is what the install promises"
{
  echo usr/games/onestroke
  sed 's|^|usr/lib/onestroke/|' "$build/packaging/helpers.txt"
  (cd "$checkout/assets" && find . -type f | sed 's|^\./|usr/share/onestroke/|')
  echo "usr/share/applications/$app_id.desktop"
  echo "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  echo "usr/share/icons/hicolor/256x256/apps/$app_id.png"
  echo "usr/share/icons/hicolor/48x48/apps/$app_id.png"
  echo "usr/share/metainfo/$app_id.metainfo.xml"
  echo usr/share/man/man6/onestroke.6.gz
  echo usr/share/doc/onestroke/copyright
  echo usr/share/doc/onestroke/changelog.gz
} | sort >"$work/promised"
dpkg-deb --fsys-tarfile "$deb" | tar -t --exclude='*/' | sed 's|^\./||' | grep -v '/$\|^$' | sort \
  >"$work/packaged"
diff -u "$work/promised" "$work/packaged" || fail "the package's files differ from the promise"
[[ -x "$root/usr/games/onestroke" ]] || fail "usr/games/onestroke is not executable"
for size in 256 48; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  dims="$(od -An -tu1 -j 16 -N 8 "$png" | tr -s ' ')"
  [[ "$dims" == " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ]] ||
    fail "$png is not ${size}x${size} (header:$dims)"
done

step "dependencies: run-time packages only"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for package in libc6 libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libcurl4 libsqlite3-0 \
  libsystemd0 fonts-dejavu-core; do
  [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
    fail "Depends lacks $package"
done
[[ "$depends" != *-dev* ]] || fail "Depends names a development package"
# A refused start is told in a message window, which SDL draws with the X core fonts (or zenity).
[[ "$(dpkg-deb -f "$deb" Recommends)" == *xfonts-base* ]] ||
  fail "Recommends lacks the message window's fonts"

step "one version: $version"
[[ "$(dpkg-deb -f "$deb" Version)" == "$version" ]] || fail "the package's Version is not $version"
[[ "$("$root/usr/games/onestroke" --version)" == "onestroke $version" ]] ||
  fail "--version does not say 'onestroke $version'"
grep -q "<release version=\"$version\" date=\"" "$metainfo" ||
  fail "the AppStream release is not $version"
man="$(zcat "$root/usr/share/man/man6/onestroke.6.gz")"
grep -q "^\.TH ONESTROKE 6 .*\"onestroke $version\"" <<<"$man" || fail "the man page is not of $version"

step "the man page covers --help"
help="$("$root/usr/games/onestroke" --help; "$root/usr/games/onestroke" events --help
  "$root/usr/games/onestroke" reminders --help)"
mapfile -t options < <(grep -oE -- '(^|[ ,\[])--?[a-z][a-z-]*' <<<"$help" | sed 's/^[ ,[]//' | sort -u)
((${#options[@]} > 10)) || fail "found too few options in --help: ${options[*]}"
echo "${#options[@]} options: ${options[*]}"
for option in "${options[@]}"; do
  grep -qF -- "${option//-/\\-}" <<<"$man" || fail "the man page does not mention $option"
done
for command in editor events reminders; do
  grep -q "^onestroke $command\|onestroke \[--data-dir DIR\] $command\|^ *onestroke $command" \
    <<<"$help" || fail "--help does not list the command $command"
  grep -q "^\.B.* $command\b\|^\.B $command" <<<"$man" || fail "the man page lacks the command $command"
done

step "dpkg installs it into an empty root and removes every file"
dpkg_root="$work/dpkg-root"
mkdir -p "$dpkg_root/var/lib/dpkg/info" "$dpkg_root/var/lib/dpkg/updates"
touch "$dpkg_root/var/lib/dpkg/status" "$dpkg_root/var/lib/dpkg/available"
as_user=()
((EUID == 0)) || as_user=(--force-not-root)
if dpkg --root="$dpkg_root" "${as_user[@]}" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1; then
  installed="$(cd "$dpkg_root" && find usr -type f | sort)"
  [[ "$installed" == "$(cat "$work/promised")" ]] || fail "dpkg installed other files than the package's"
  dpkg --root="$dpkg_root" "${as_user[@]}" -r onestroke >>"$work/dpkg.log" 2>&1 ||
    fail "dpkg -r failed"
  left="$(cd "$dpkg_root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
    -not -path './var/lib/dpkg*')"
  [[ -z "$left" ]] || fail "left behind after removal: $left"
else
  cat "$work/dpkg.log"
  fail "dpkg -i into an empty root failed"
fi

step "the extracted package runs with the checkout and the build tree hidden"
find "$root" | sort >"$work/root-before"
cp "$here/hidden_runs.sh" "$work/hidden_runs.sh"
hidden=0
# As root a mount namespace of its own; otherwise inside a user namespace, where the user is
# root enough to mount.
namespace=(unshare --mount --propagation private)
"${namespace[@]}" true 2>/dev/null || namespace=(unshare --user --map-root-user --mount)
if "${namespace[@]}" true 2>/dev/null; then
  "${namespace[@]}" bash "$work/hidden_runs.sh" "$root" "$work" "$app_id" "$version" "$build" \
    "$checkout" || hidden=$?
else
  echo "SKIPPED: no private mount namespace here (unshare --mount is refused)"
  hidden=77
fi
((hidden == 0 || hidden == 77)) || fail "a run of the extracted package failed"
# The window's screen, kept for people to look at (an XWD file: `convert xwd:FILE out.png`).
if [[ -f "$work/lobby.xwd" ]]; then
  mkdir -p "$build/screenshots"
  cp "$work/lobby.xwd" "$build/screenshots/package_lobby.xwd"
fi
find "$root" | sort >"$work/root-after"
diff -u "$work/root-before" "$work/root-after" || fail "the game wrote into its installed tree"

echo
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
((hidden == 0)) || exit 77
echo "the package passed every check"
