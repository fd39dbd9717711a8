#!/usr/bin/env bash
# Sets up, builds and starts Tessivar. It runs in its data folder
# (~/.local/share/tessivar), where it keeps its settings, notes and shortcuts.
# Without a display it starts a virtual one with a window manager and a
# notification area, and saves a screenshot.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
data="${XDG_DATA_HOME:-$HOME/.local/share}/tessivar"
cmake --install "$top/build" --prefix "$data" >/dev/null
cd "$data"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting Tessivar on display $DISPLAY (data folder: $data)"
  exec ./tessivar
fi

shot="$top/build/tessivar-screenshot.png"
echo "No display: starting Tessivar on a virtual display (Xvfb) with openbox and trayer."
exec "$top/tests/support/desktop-session.sh" --tray -- bash -c '
  ./tessivar &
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
' "$shot"
