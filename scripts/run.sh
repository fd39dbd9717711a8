#!/usr/bin/env bash
# Sets up, builds and starts Tessivar, without installing it for the desktop:
# the program alone is built in build/program and installed under it, and
# started through its launcher, in its data folder ($XDG_DATA_HOME/tessivar,
# ~/.local/share/tessivar), where it keeps its settings, notes and shortcuts.
# Without a display it starts a virtual one with a window manager and a
# notification area, and saves a screenshot.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/program"
prefix="$build/installed"

# Test for a display once the tools for it are there.
if [ -n "${DISPLAY:-}" ]; then
  "$top/scripts/setup.sh"
  xdpyinfo >/dev/null 2>&1 || { unset DISPLAY; "$top/scripts/setup.sh" --virtual-display; }
else
  "$top/scripts/setup.sh" --virtual-display
fi
"$top/scripts/install.sh" --prefix "$prefix" --build-dir "$build"

case "${XDG_DATA_HOME:-}" in
  /*) data="$XDG_DATA_HOME/tessivar" ;;
  *)  data="$HOME/.local/share/tessivar" ;;
esac
# Earlier versions of this script ran a copy of the program in the data
# folder; its catalogue there would outrank the current one.
if [ -f "$data/tessivar" ] && [ -x "$data/tessivar" ]; then
  rm -f -- "$data/tessivar" "$data/lang/zh_CN/tessivar.mo" "$data/share/tessivar/tessivar.html"
  rmdir -- "$data/lang/zh_CN" "$data/lang" "$data/share/tessivar" "$data/share" 2>/dev/null || true
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting Tessivar on display $DISPLAY (data folder: $data)"
  exec "$prefix/bin/tessivar"
fi

shot="$build/tessivar-screenshot.png"
echo "No display: starting Tessivar on a virtual display (Xvfb) with openbox and trayer."
echo "Data folder: $data"
exec "$top/tests/support/desktop-session.sh" --tray -- bash -c '
  "$1" &
  pid=$!
  # Wait for its windows (the calendar, the notes) before taking the picture.
  for i in $(seq 75); do
    xdotool search --onlyvisible --classname "^tessivar$" >/dev/null 2>&1 && break
    sleep 0.2
  done
  sleep 1
  import -window root "$0"
  echo "Tessivar is running on display $DISPLAY; screenshot saved to $0"
  echo "Press Ctrl+C to end it."
  trap "kill -TERM $pid 2>/dev/null" INT TERM
  while kill -0 $pid 2>/dev/null; do wait $pid; done
' "$shot" "$prefix/bin/tessivar"
