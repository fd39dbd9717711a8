#!/usr/bin/env bash
# Installs what building and running Tessivar need on Debian 12: the packages,
# the zh_CN.UTF-8 locale and a CJK font. Safe to run again.
#
#   setup.sh                    building and running only
#   setup.sh --virtual-display  also a virtual display (Xvfb, openbox, trayer)
#                               for running without one
#   setup.sh --tests            also everything the tests and benchmarks need
#   setup.sh --package          also what building the Debian package needs
#
# The test tools stay off a user's desktop by default: chrony, for one, would
# replace the system's time synchronisation with a daemon of its own.
set -euo pipefail

build_and_run=(
  build-essential cmake pkg-config gettext zip
  libwxgtk3.2-dev libwxsqlite3-3.2-dev libsqlite3-dev libgtk-3-dev libxss-dev libdbusmenu-glib-dev libical-dev
  locales fonts-noto-cjk x11-utils wx3.2-i18n
)
virtual_display=(xvfb xauth openbox trayer xdotool imagemagick)
tests=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xclip x11-apps sqlite3 iproute2 python3 dbus-x11 procps desktop-file-utils
  dnsmasq-base isc-dhcp-client chrony libfaketime
  dpkg-dev lintian appstream
)
# dpkg-shlibdeps finds the libraries the package depends on.
package=(dpkg-dev)

packages=("${build_and_run[@]}")
for option in "$@"; do
  case "$option" in
    --virtual-display) packages+=("${virtual_display[@]}") ;;
    --tests) packages+=("${virtual_display[@]}" "${tests[@]}") ;;
    --package) packages+=("${package[@]}") ;;
    *) echo "usage: $0 [--virtual-display] [--tests] [--package]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "Generating the zh_CN.UTF-8 locale"
  $sudo sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
