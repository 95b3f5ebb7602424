#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), non-interactively.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev sqlite3 libssl-dev zlib1g-dev coreutils tzdata
  gcab cabextract libxml2-dev libxml2-utils libicu-dev libzip-dev zip unzip
  libldap-dev slapd ldap-utils ghostscript wsdd
  libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev libgif-dev desktop-file-utils xdg-utils libfile-mimeinfo-perl shared-mime-info libglib2.0-bin
  libsnmp-dev snmpd snmp tshark
  libcurl4-openssl-dev uuid-dev nginx-light socat
  libproxy-dev libproxy1-plugin-webkit
  clang-14 libclang-rt-14-dev
  libcups2-dev printer-driver-postscript-hp
  libfreetype-dev libfontconfig-dev libcairo2-dev libfribidi-dev fonts-liberation2 hp2xx crudini
  libgtk-3-dev xvfb xauth at-spi2-core python3-gi gir1.2-atspi-2.0 dbus
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
