#!/usr/bin/env bash
# Builds the Debian package onestroke_<version>_<arch>.deb from the release build and prints
# its path as the last line of output.
#
#   scripts/package.sh [--build-dir DIR] [--out DIR]
#
# Without --build-dir it configures and builds build/release (the game and its helpers only);
# with it, it packages that build as it stands (the package test packages the debug build).
# The package goes to --out (default build/package). What is in it is `cmake --install
# --strip` under /usr (packaging/install.cmake) plus the Debian documents; its dependencies are
# computed by dpkg-shlibdeps from every ELF file in it, plus the two things the game opens at
# run time that no ELF file names: SDL_image (loaded with the first picture) and the DejaVu
# font. No maintainer scripts: the desktop's menu and icon caches are refreshed by the
# triggers of the packages that own them.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build_dir=""
out_dir="$ONESTROKE_ROOT/build/package"
while (($#)); do
  case "$1" in
    --build-dir) build_dir="$(cd "${2:?--build-dir: needs a directory}" && pwd)"; shift 2 ;;
    --out) out_dir="${2:?--out: needs a directory}"; shift 2 ;;
    -h | --help) sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument '$1' (see --help)" ;;
  esac
done

exec 3>&1 1>&2  # everything but the package's path goes to stderr
ensure_packages

if [[ -z "$build_dir" ]]; then
  log_step "configuring build/release"
  configure_preset release
  build_dir="$ONESTROKE_ROOT/build/release"
  log_step "building onestroke"
  cmake --build "$build_dir" --target onestroke
fi
debian="$build_dir/packaging/debian"
[[ -f "$debian/vars" ]] || die "$build_dir is not a configured build of OneStroke (no $debian/vars)"
version="$(sed -n 's/^version=//p' "$debian/vars")"
release_date="$(sed -n 's/^release_date=//p' "$debian/vars")"
arch="$(dpkg --print-architecture)"

umask 022
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
root="$stage/root"

log_step "installing into the package's tree"
DESTDIR="$root" cmake --install "$build_dir" --prefix /usr --strip >&2
# Debian keeps games' programs in /usr/games. The game finds its files from its own directory
# through ../lib/onestroke and ../share/onestroke, which are the same from there.
mv "$root/usr/bin" "$root/usr/games"
doc="$root/usr/share/doc/onestroke"
mkdir -p "$doc"
install -m 0644 "$ONESTROKE_ROOT/packaging/debian/copyright" "$doc/copyright"
sed "s/%DATE%/$(LC_ALL=C date -u -R -d "$release_date")/" "$debian/changelog" |
  gzip -9n >"$doc/changelog.gz"
find "$root/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +

log_step "computing the dependencies"
mapfile -t elves < <(find "$root" -type f -exec sh -c \
  'for f; do [ "$(head -c 4 "$f" | od -An -c | tr -d " ")" = "177ELF" ] && echo "$f"; done' sh {} +)
((${#elves[@]})) || die "no ELF file in the package"
mkdir -p "$stage/src/debian"
printf 'Source: onestroke\n\nPackage: onestroke\nArchitecture: any\n' >"$stage/src/debian/control"
shlibs="$(cd "$stage/src" && dpkg-shlibdeps -O "${elves[@]/#/-e}" 2>"$stage/shlibdeps.log")" || {
  cat "$stage/shlibdeps.log" >&2
  die "dpkg-shlibdeps failed"
}
# Its note that the files are not yet where the package puts them is expected here.
grep -v 'should already be installed' "$stage/shlibdeps.log" >&2 || true
depends="$(sed -n 's/^shlibs:Depends=//p' <<<"$shlibs")"
[[ -n "$depends" ]] || die "dpkg-shlibdeps found no dependencies"
# SDL_image is opened with dlopen, so no ELF file names it: its package, at least the version
# built against.
sdl_image_pkg="$(dpkg -S 'libSDL2_image-2.0.so.0' 2>/dev/null | grep "^[^:]*:$arch:" |
  head -n 1 | cut -d: -f1)"
[[ -n "$sdl_image_pkg" ]] ||
  die "no installed package of this architecture has libSDL2_image-2.0.so.0"
sdl_image_version="$(dpkg-query -W -f='${Version}' "$sdl_image_pkg:$arch" |
  sed -E 's/^[0-9]+://; s/[+~-].*//')"
depends="$depends, $sdl_image_pkg (>= $sdl_image_version), fonts-dejavu-core"

log_step "writing the control files"
mkdir -p "$root/DEBIAN"
size="$(du -sk --apparent-size "$root/usr" | cut -f1)"
sed -e "s/%ARCH%/$arch/" -e "s/%SIZE%/$size/" -e "s/%DEPENDS%/$depends/" "$debian/control" \
  >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out_dir"
deb="$(cd "$out_dir" && pwd)/onestroke_${version}_${arch}.deb"
log_step "building $deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >&2
printf '%s\n' "$deb" >&3
