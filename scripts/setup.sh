#!/usr/bin/env bash
# Installs everything Zumirel needs to build, run and test on Debian 12.
# Skips what is already there, so a second run takes a second or two.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  qt6-webengine-dev qt6-webengine-dev-tools
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-plugins-ugly gstreamer1.0-libav
  mdbtools mdbtools-dev libarchive-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-hosny-amiri fonts-noto-core fonts-noto-color-emoji
  espeak-ng sox libsox-fmt-all lame
  xvfb xauth openbox poppler-utils libxcb1-dev zlib1g-dev liblzma-dev libdeflate-dev libimagequant-dev
  appstream desktop-file-utils
  dpkg-dev fakeroot file lintian mmdebstrap
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

# The machine may bring its own Node.js with npm; take Debian's only when there is none.
command -v npm >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages (the Flash runtime and the Quran text of the sample content),
# pinned in package-lock.json, installed into third_party/node_modules.
if [[ -f "$here/third_party/package.json" ]]; then
  stamp="$here/third_party/node_modules/.zumirel-stamp"
  if [[ ! -f "$stamp" || "$here/third_party/package-lock.json" -nt "$stamp" ]]; then
    echo "setup: installing npm packages"
    (cd "$here/third_party" && npm ci --no-audit --no-fund --loglevel=error)
    touch "$stamp"
  fi
fi
