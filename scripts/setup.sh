#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12: the
# packages, the zh_CN.UTF-8 locale and a CJK font. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config gettext zip
  libwxgtk3.2-dev libwxsqlite3-3.2-dev libsqlite3-dev libgtk-3-dev libxss-dev libdbusmenu-glib-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales fonts-noto-cjk
  xvfb xauth openbox trayer xdotool xclip x11-utils x11-apps imagemagick
  sqlite3 iproute2 python3 dbus-x11 procps
  dnsmasq-base isc-dhcp-client chrony
)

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
