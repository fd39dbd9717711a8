#!/usr/bin/env bash
# Builds Tessivar and installs it for the desktop: the `tessivar` command, the
# program, its catalogue, help document and icons, and a menu entry. The
# program keeps your settings and notes in $XDG_DATA_HOME/tessivar
# (~/.local/share/tessivar), which uninstalling leaves alone.
set -euo pipefail

usage() {
  cat <<EOF
usage: $0 [--prefix P] [--autostart] [--build-dir DIR]
       $0 --uninstall [--prefix P]

  --prefix P       where to install: ~/.local (the default, for you alone) or
                   /usr/local (for every user; asks for sudo)
  --autostart      also start Tessivar whenever you log in
  --build-dir DIR  build in DIR (default build/program, the program alone);
                   an already configured build folder is used as it is
  --uninstall      remove what an install into P put in place, and its
                   autostart entry
EOF
}

top=$(cd "$(dirname "$0")/.." && pwd)
prefix="$HOME/.local"
build="$top/build/program"
autostart=0
uninstall=0
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix|--build-dir)
      [ $# -ge 2 ] && [ -n "$2" ] || { usage >&2; exit 2; }
      if [ "$1" = --prefix ]; then prefix=$2; else build=$2; fi
      shift ;;
    --prefix=*) prefix=${1#*=} ;;
    --build-dir=*) build=${1#*=} ;;
    --autostart) autostart=1 ;;
    --uninstall) uninstall=1 ;;
    -h|--help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
  shift
done
prefix=$(realpath -m -- "${prefix/#\~/$HOME}")
build=$(realpath -m -- "${build/#\~/$HOME}")

# What the install leaves for uninstalling (see cmake/InstallSteps.cmake):
# the files it put in place and the folders it made, relative to the prefix.
record="$prefix/share/tessivar"
launcher="$prefix/bin/tessivar"
# XDG: an unset, empty or relative variable means the default.
xdg_dir() { case "${1:-}" in /*) echo "$1" ;; *) echo "$2" ;; esac; }
data="$(xdg_dir "${XDG_DATA_HOME:-}" "$HOME/.local/share")/tessivar"
autostart_entry="$(xdg_dir "${XDG_CONFIG_HOME:-}" "$HOME/.config")/autostart/tessivar.desktop"

# Writing into the prefix: as root only where it takes that.
sudo=""
existing=$prefix
until [ -e "$existing" ]; do existing=$(dirname "$existing"); done
if [ ! -w "$existing" ] || { [ -e "$record" ] && [ ! -w "$record" ]; }; then
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
fi

# Paths read from the record, those that stay inside the prefix.
recorded() {
  [ -f "$record/$1" ] || return 0
  grep -v -E '^/|(^|/)\.\.(/|$)|^$' "$record/$1" || true
}

# The autostart entry of this prefix's install (not that of another prefix).
ours() {
  [ -f "$autostart_entry" ] && grep -qxF "Exec=$(grep -m1 '^Exec=' "$1" | cut -d= -f2-)" "$autostart_entry"
}

if [ $uninstall = 1 ]; then
  if [ ! -f "$record/install_manifest.txt" ]; then
    echo "No Tessivar installed in $prefix." >&2
    exit 1
  fi
  if [ -f "$prefix/share/applications/tessivar.desktop" ] && ours "$prefix/share/applications/tessivar.desktop"; then
    rm -f -- "$autostart_entry"
  fi
  folders=$(recorded install_folders.txt)
  recorded install_manifest.txt | while IFS= read -r path; do
    $sudo rm -f -- "$prefix/$path"
  done
  # The folders the install made, deepest first, where nothing else is left.
  echo "$folders" | sort -r | while IFS= read -r path; do
    [ -n "$path" ] && [ -d "$prefix/$path" ] && $sudo rmdir -- "$prefix/$path" 2>/dev/null || true
  done
  echo "Removed Tessivar from $prefix. Your notes and settings stay in $data."
  exit 0
fi

"$top/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTESSIVAR_TESTS=OFF -DTESSIVAR_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tessivar_program
$sudo cmake --install "$build" --prefix "$prefix" --strip >/dev/null
# CMake's copy of the manifest in the build folder: not root's to keep there.
[ -z "$sudo" ] || $sudo rm -f -- "$build/install_manifest.txt"

if [ $autostart = 1 ]; then
  mkdir -p -- "$(dirname "$autostart_entry")"
  cp -- "$prefix/share/applications/tessivar.desktop" "$autostart_entry"
fi

echo "Installed Tessivar in $prefix."
if [ $autostart = 1 ]; then
  echo "It starts whenever you log in ($autostart_entry)."
fi
# Whether the desktop's menu reads this prefix's entries.
menu_dirs=":$(xdg_dir "${XDG_DATA_HOME:-}" "$HOME/.local/share"):${XDG_DATA_DIRS:-/usr/local/share:/usr/share}:"
case "$menu_dirs" in
  *":$prefix/share:"*|*":$prefix/share/:"*) echo "Start it from the desktop's menu, or with: $launcher" ;;
  *) echo "Start it with: $launcher" ;;
esac
echo "It keeps your notes and settings in $data."
