#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine. Quick when
# everything is there already: apt is only asked for what is missing.
# The drawing tests run wine's Direct3D 9 on an Xvfb: wine reaches OpenGL through libGL
# (libgl1, libglx-mesa0) and Mesa's software rasteriser (libgl1-mesa-dri); their pictures
# are written with stb_image_write (libstb-dev). The simulated game's screen pictures are
# written with it too, compressed by zlib (zlib1g-dev).
# The hooks decode x86 with Zydis 4.0, built from Debian's source package (apt-get source,
# unpacked by dpkg-dev) into .cache/ of the checkout, which git ignores; Zycore's headers
# come from libzycore-dev. The trainer's menu is Dear ImGui 1.86, fetched the same way; its
# title face is DejaVu Sans Condensed Bold from fonts-dejavu-extra. The Lua HUD adapter's test
# runs under luajit.
# The sanitizer world and its fuzz targets are built with clang 14 (clang-14); libFuzzer and
# clang's sanitizer runtimes are in libclang-rt-14-dev, and a report names file and line
# through llvm-symbolizer-14 (llvm-14).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

need=()
want() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || need+=("$1"); }

for p in cmake g++ make googletest libgtest-dev libbenchmark-dev libstb-dev zlib1g-dev \
         g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 \
         wine64 xvfb xauth icoutils libgl1 libglx-mesa0 libgl1-mesa-dri \
         librsvg2-bin fonts-dejavu-core fonts-dejavu-extra dpkg-dev libzycore-dev luajit \
         clang-14 libclang-rt-14-dev llvm-14; do
  want "$p"
done
# The browser's page pack: its pages are rendered by headless Chromium at build time.
want chromium

if [ "${#need[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "setup: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Several builds may set up at once on one machine: wait for another's apt to finish.
  lock=(-o DPkg::Lock::Timeout=900)
  $SUDO apt-get "${lock[@]}" update -qq
  $SUDO apt-get "${lock[@]}" install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Debian's sources, once per checkout: Zydis and Dear ImGui. apt-get source needs a deb-src
# entry for the main archive; a fresh Debian 12 has none, so one is added beside the
# machine's own list.
fetch_source() {  # <package> <version> <folder under .cache> <file that shows it is there>
  local package=$1 version=$2 dir="$ROOT/.cache/$3" marker=$4
  [ -f "$dir/$marker" ] && return 0
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  lock=(-o DPkg::Lock::Timeout=900)
  if ! apt-cache showsrc "$package" 2>/dev/null | grep -q "^Version: ${version//./\\.}$"; then
    echo "setup: adding Debian's source archive for $package"
    $SUDO tee /etc/apt/sources.list.d/ostrelle-sources.sources >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
    $SUDO apt-get "${lock[@]}" update -qq
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  echo "setup: fetching $package $version's source"
  if ! (cd "$dir" && apt-get source -qq "$package=$version") >"$dir.log" 2>&1 || [ ! -f "$dir/$marker" ]; then
    cat "$dir.log" >&2
    echo "setup: could not fetch $package's source" >&2
    exit 1
  fi
}
fetch_source zydis 4.0.0-1 zydis zydis-4.0.0/include/Zydis/Zydis.h
fetch_source imgui 1.86+ds-1 imgui imgui-1.86+ds/backends/imgui_impl_dx9.cpp
