#!/usr/bin/env bash
# Installs what building, running and testing Tolvera needs, and nothing that is already there.
# Safe to run again: every step first checks whether its work is done.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libqt6webenginecore6-bin libgl-dev
  libcurl4-openssl-dev ca-certificates openssl
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick openbox libxcb1-dev
  fonts-noto-cjk fonts-liberation2
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n locales libc-l10n
  clang libclang-rt-14-dev clang-format
  nodejs npm
  file desktop-file-utils appstream man-db curl lintian debootstrap
  pybind11-dev python3-dev python3-numpy python3-pytest python3-pandas
  liborcus-dev libxlsxwriter-dev libminizip-dev libproj-dev proj-bin proj-data
  python3-openpyxl python3-odf python3-folium poppler-utils
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    # nodejs/npm may come from elsewhere than Debian; a working binary is enough.
    case "$p" in
      nodejs) command -v node >/dev/null 2>&1 && continue ;;
      npm) command -v npm >/dev/null 2>&1 && continue ;;
    esac
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Locales the tools and tests use: Japanese (the tools speak it, the C library's error texts
# included) and German (a comma decimal separator that must never reach a file or the wire).
wanted_locales=("ja_JP.UTF-8 UTF-8" "de_DE.UTF-8 UTF-8")
generate=0
for entry in "${wanted_locales[@]}"; do
  name="${entry%% *}"
  # locale -a spells the codeset in lower case without the hyphen (ja_JP.utf8).
  if ! locale -a 2>/dev/null | grep -qx "${name%%.*}.utf8"; then
    generate=1
    if grep -qx "# *$entry" /etc/locale.gen 2>/dev/null; then
      $sudo sed -i "s/^# *$entry\$/$entry/" /etc/locale.gen
    elif ! grep -qx "$entry" /etc/locale.gen 2>/dev/null; then
      echo "$entry" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
  fi
done
if [ "$generate" -eq 1 ]; then
  echo "install-deps: generating the locales ${wanted_locales[*]%% *}"
  $sudo locale-gen >/dev/null
fi

# The map page's Leaflet and the benchmark's peer come from npm, pinned in their package.json.
for dir in page bench; do
  if [ -f "$dir/package.json" ] && [ ! -d "$dir/node_modules" ]; then
    echo "install-deps: npm install in $dir"
    (cd "$dir" && npm install --no-audit --no-fund --silent)
  fi
done
