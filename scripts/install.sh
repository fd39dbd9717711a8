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
# The menu entry is named after the program's id (as its AppStream metadata);
# the autostart entry is a copy of it.
menu_entry="share/applications/org.tessivar.Tessivar.desktop"
autostart_entry="$(xdg_dir "${XDG_CONFIG_HOME:-}" "$HOME/.config")/autostart/org.tessivar.Tessivar.desktop"
# Earlier versions named both entries tessivar.desktop.
old_menu_entry="share/applications/tessivar.desktop"
old_autostart_entry="$(dirname "$autostart_entry")/tessivar.desktop"

# Writing into the prefix: as root only where it takes that.
sudo=""
existing=$prefix
until [ -e "$existing" ]; do existing=$(dirname "$existing"); done
if [ ! -w "$existing" ] || { [ -e "$record" ] && [ ! -w "$record" ]; }; then
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
fi

# The record names files one a line, and CMake takes ";" for a list separator
# and "\" for a Windows folder separator: such a prefix is refused before
# anything is written.
case "$prefix" in
  *";"*|*"\\"*|*$'\n'*|*$'\r'*)
    echo "Cannot install into \"$prefix\": the folder's path holds \";\", \"\\\" or a line break." >&2
    exit 2 ;;
esac

# Whether the real path of `1` lies inside the real prefix `2` (both resolved).
inside() { case "$1/" in "$2"/*) return 0 ;; *) return 1 ;; esac; }

# The lines of the record file `1`: Windows line ends tolerated, empty lines skipped.
recorded() {
  [ -f "$record/$1" ] || return 0
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line%$'\r'}
    [ -z "$line" ] || printf '%s\n' "$line"
  done < "$record/$1"
}

# Removes the file `1` (relative to the prefix) where its real path lies
# inside the real prefix; says what it did, or why it did not. Returns 1
# when the file stayed; a file already gone is no failure.
remove_file() {
  local path=$1 folder target err
  case "$path" in
    /*|..|../*|*/..|*/../*)
      echo "Not removed: $path: it names a place outside $prefix." >&2
      return 1 ;;
  esac
  target="$prefix/$path"
  folder=$(realpath -e -- "$(dirname -- "$target")" 2>/dev/null) || return 0
  if ! inside "$folder" "$real_prefix"; then
    echo "Not removed: $path: it lies outside $prefix, through a symbolic link." >&2
    return 1
  fi
  target="$folder/$(basename -- "$target")"
  if [ -L "$target" ]; then
    echo "Not removed: $path: a symbolic link now, not the file the install put there." >&2
    return 1
  elif [ -d "$target" ]; then
    echo "Not removed: $path: a folder, not a file the install put there." >&2
    return 1
  elif [ ! -e "$target" ]; then
    return 0
  fi
  if err=$($sudo rm -f -- "$target" 2>&1) && [ ! -e "$target" ]; then
    echo "Removed: $target"
  else
    echo "Not removed: $path: ${err:-it is still there}" >&2
    return 1
  fi
}

# Removes the folders `@` (relative to the prefix, each made by an install)
# where they are empty, deepest first.
remove_folders() {
  local path folder
  printf '%s\n' "$@" | sort -ru | while IFS= read -r path; do
    case "$path" in ""|/*|..|../*|*/..|*/../*) continue ;; esac
    folder=$(realpath -e -- "$prefix/$path" 2>/dev/null) || continue
    if [ ! -L "$prefix/$path" ] && inside "$folder" "$real_prefix" \
       && $sudo rmdir -- "$folder" 2>/dev/null; then
      echo "Removed: $folder/"
    fi
  done
}

# Removes the autostart entries, of this or an earlier version, that start
# this prefix's install (not another prefix's).
remove_autostart() {
  local entry menu
  exec_of() { sed -n 's/^Exec="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$1" | head -n 1; }
  for entry in "$autostart_entry" "$old_autostart_entry"; do
    for menu in "$prefix/$menu_entry" "$prefix/$old_menu_entry"; do
      if [ -f "$entry" ] && [ -f "$menu" ] && [ "$(exec_of "$entry")" = "$(exec_of "$menu")" ]; then
        rm -f -- "$entry" && echo "Removed: $entry"
      fi
    done
  done
}

if [ $uninstall = 1 ]; then
  if [ ! -f "$record/install_manifest.txt" ]; then
    echo "No Tessivar installed in $prefix." >&2
    exit 1
  fi
  real_prefix=$(realpath -e -- "$prefix")
  remove_autostart
  mapfile -t folders < <(recorded install_folders.txt)
  mapfile -t files < <(recorded install_manifest.txt)
  stayed=0
  for path in "${files[@]}"; do
    remove_file "$path" || stayed=$((stayed + 1))
  done
  remove_folders "${folders[@]}"
  if [ $stayed -gt 0 ]; then
    echo "Tessivar is not removed completely from $prefix: $stayed of its files stayed (see above)." >&2
    exit 1
  fi
  echo "Removed Tessivar from $prefix. Your notes and settings stay in $data."
  exit 0
fi

"$top/scripts/setup.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTESSIVAR_TESTS=OFF -DTESSIVAR_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target tessivar_program

# First into a folder of our own: what the install writes, learnt before the
# prefix is touched (a prefix CMake cannot install into fails here).
stage=$(mktemp -d)
trap 'rm -rf -- "$stage"' EXIT
if ! DESTDIR="$stage/root" cmake --install "$build" --prefix "$prefix" --strip >"$stage/log" 2>&1; then
  cat "$stage/log" >&2
  echo "Cannot install into $prefix; nothing was written there." >&2
  exit 1
fi
mapfile -t writes < <(cd "$stage/root/$prefix" && find . ! -type d | sed 's|^\./||')

# What is there before: files to put back and folders to take away again if
# the install fails halfway.
real_prefix=$(realpath -m -- "$prefix")
mkdir -p "$stage/before"
new_folders=()
for path in "${writes[@]}"; do
  if [ -f "$prefix/$path" ]; then
    mkdir -p -- "$stage/before/$(dirname -- "$path")"
    cp -p -- "$prefix/$path" "$stage/before/$path"
  fi
  folder=$(dirname -- "$path")
  while [ "$folder" != . ] && [ ! -d "$prefix/$folder" ]; do
    new_folders+=("$folder")
    folder=$(dirname -- "$folder")
  done
done
made_prefix=0
[ -d "$prefix" ] || made_prefix=1

if ! $sudo cmake --install "$build" --prefix "$prefix" --strip >"$stage/log" 2>&1; then
  cat "$stage/log" >&2
  echo "The install into $prefix failed; taking back what it wrote." >&2
  for path in "${writes[@]}"; do
    if [ -f "$stage/before/$path" ]; then
      $sudo cp -p -- "$stage/before/$path" "$prefix/$path" && echo "Put back: $prefix/$path"
    else
      remove_file "$path" || true
    fi
  done
  remove_folders "${new_folders[@]}"
  [ $made_prefix = 0 ] || $sudo rmdir -- "$prefix" 2>/dev/null || true
  exit 1
fi
# What an earlier install put in place and this one could not take away.
sed -n 's/^-- \(Not removed: .*\)$/\1/p' "$stage/log" >&2
# CMake's copy of the manifest in the build folder: not root's to keep there.
[ -z "$sudo" ] || $sudo rm -f -- "$build/install_manifest.txt"

if [ $autostart = 1 ]; then
  remove_autostart >/dev/null
  mkdir -p -- "$(dirname "$autostart_entry")"
  cp -- "$prefix/$menu_entry" "$autostart_entry"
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
