#!/usr/bin/env bash
# Builds the Debian package of Tessivar: sets up what building needs, builds
# the program alone into build/package and packs what `cmake --install` puts
# in place with the prefix /usr, as build/package/tessivar_<version>_<arch>.deb.
#
#   package.sh [--build-dir DIR]   build (and leave the package) in DIR;
#                                  an already configured build folder is used as it is
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/package"
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) [ $# -ge 2 ] || { echo "usage: $0 [--build-dir DIR]" >&2; exit 2; }; build=$2; shift ;;
    --build-dir=*) build=${1#*=} ;;
    *) echo "usage: $0 [--build-dir DIR]" >&2; exit 2 ;;
  esac
  shift
done
build=$(realpath -m -- "$build")

"$top/scripts/setup.sh" --package

if [ ! -f "$build/CMakeCache.txt" ]; then
  # Built as Debian builds its packages: with all its hardening flags.
  flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
  CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" LDFLAGS=$(flags LDFLAGS) \
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tessivar_program
(cd "$build" && cpack -G DEB -B "$build") | sed -n 's/^CPack: - package: \(.*\) generated\.$/Built \1/p'
rm -rf -- "$build/_CPack_Packages"
