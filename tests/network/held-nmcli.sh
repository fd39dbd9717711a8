#!/bin/sh
# nmcli's stand-in, copied as "nmcli" into a folder of the test's own, for a
# device that NetworkManager manages and that is not connected: "device
# connect" waits, as NetworkManager does for up to 90 s while a device will
# not come up, until the test writes its answer into the FIFO "hold" beside
# it: "up" brings the device up, any other answer fails it. Every call is
# recorded in "calls.log" there (the arguments separated by "|"), and the
# waiting process's id in "held.pid".
dir="$(dirname "$0")"
line=nmcli
for arg in "$@"; do line="$line|$arg"; done
echo "$line" >> "$dir/calls.log"
case "$*" in
"-g GENERAL.STATE device show "*) echo "30 (disconnected)" ;;
"-g UUID,DEVICE connection show --active")
    if [ -e "$dir/up" ]; then echo "0bd2a4c8-1f3e-4c55-9a51-3f0f4b1f7a2e:$(cat "$dir/up")"; fi ;;
"device connect "*)
    echo $$ > "$dir/held.pid"
    read answer < "$dir/hold"
    if [ "$answer" != up ]; then
        echo "Error: Connection activation failed: (5) IP configuration could not be reserved." >&2
        exit 4
    fi
    echo "$3" > "$dir/up" ;;
"device disconnect "*) rm -f "$dir/up" ;;
esac
exit 0
