#!/usr/bin/env bash
# Runs one command on a private virtual display, optionally with a window
# manager (--wm) and a notification area host (--tray, implies --wm), and tears
# everything down afterwards. Each test gets its own display so tests run in
# parallel and a stuck one cannot block the others.
set -u
wm=0 tray=0
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=1 ;;
    --tray) wm=1; tray=1 ;;
    --) shift; break ;;
    *) break ;;
  esac
  shift
done

work=$(mktemp -d)
pids=()
child=""
cleanup() {
  # The command first, given time to finish on the display (a program saves
  # its state on SIGTERM), then the display and its helpers.
  if [ -n "$child" ] && kill -0 "$child" 2>/dev/null; then
    kill -TERM "$child" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$child" 2>/dev/null || break; sleep 0.1; done
  fi
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The display and its helpers run in sessions of their own, so that a Ctrl+C
# reaches only the command, which then still has its display to finish on.
mkfifo "$work/display"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
read -r -t 20 num <"$work/display" || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$num"
unset WAYLAND_DISPLAY

wait_for() { # condition command, tenths of a second
  local n=0
  until "$@" >/dev/null 2>&1; do
    n=$((n+1)); [ $n -gt 200 ] && return 1
    sleep 0.1
  done
}

if [ $wm = 1 ]; then
  setsid openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
    || { echo "openbox did not start" >&2; exit 1; }
fi
if [ $tray = 1 ]; then
  setsid trayer --edge bottom --align right --widthtype request --height 32 \
         --SetDockType true --transparent false >"$work/trayer.log" 2>&1 &
  pids+=($!)
  wait_for sh -c 'xwininfo -root -tree | grep -q -i "panel"' \
    || { echo "trayer did not start" >&2; exit 1; }
fi

"$@" &
child=$!
wait $child
