#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine. Quick when
# everything is there already: apt is only asked for what is missing.
# The drawing tests run wine's Direct3D 9 on an Xvfb: wine reaches OpenGL through libGL
# (libgl1, libglx-mesa0) and Mesa's software rasteriser (libgl1-mesa-dri); their pictures
# are written with stb_image_write (libstb-dev).
set -euo pipefail

need=()
want() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed" || need+=("$1"); }

for p in cmake g++ make googletest libgtest-dev libbenchmark-dev libstb-dev \
         g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 \
         wine64 xvfb xauth icoutils libgl1 libglx-mesa0 libgl1-mesa-dri \
         librsvg2-bin fonts-dejavu-core clang-14 libclang-rt-14-dev; do
  want "$p"
done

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
