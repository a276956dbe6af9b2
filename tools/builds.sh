# Sourced by build.sh and test.sh: configure each build folder once, build in parallel.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# JOBS from the caller wins: several checkouts building side by side share the cores.
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# native-asan is the native world under the sanitizers, built with clang, which alone has
# libFuzzer: the fuzz targets are built there too, over the same library.
# The two Windows worlds share the folder their build machine's programs are built in.
toolchain_of() {
  local host_tools="-DOSTRELLE_HOST_TOOLS_DIR=$ROOT/build/host-tools"
  case $1 in
    native) echo "" ;;
    native-asan) echo "-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DOSTRELLE_SANITIZE=ON -DOSTRELLE_FUZZ=ON" ;;
    win32) echo "-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/toolchain-i686-mingw.cmake $host_tools" ;;
    win64) echo "-DCMAKE_TOOLCHAIN_FILE=$ROOT/cmake/toolchain-x86_64-mingw.cmake $host_tools" ;;
  esac
}

# Configures build/<world> when it has never been configured; cmake re-runs itself later
# when a CMakeLists.txt changes.
configure_world() {
  local world=$1 dir="$ROOT/build/$1"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    # shellcheck disable=SC2046
    cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release $(toolchain_of "$world") >/dev/null
  fi
}

# Targets after the world build only those (and what they need); without any, everything.
build_world() {
  local world=$1 dir="$ROOT/build/$1"
  shift
  configure_world "$world"
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j"$JOBS" --target "$@"
  else
    cmake --build "$dir" -j"$JOBS"
  fi
}

# Builds every world given, all at once, sharing JOBS jobs (make's job server): a world's
# steps that run alone (its links, the files it generates one after another) leave the
# other cores to another world's compiles instead of idle. Each world's output comes whole
# when it is done, with the time it took.
build_worlds() {
  local world
  for world in "$@"; do configure_world "$world"; done
  {
    # The worlds are names, not files: a file or folder of that name must not stop a build.
    echo ".PHONY: all $*"
    echo "all: $*"
    for world in "$@"; do
      printf '%s:\n\t+@start=$$(date +%%s); cmake --build "%s" && echo "build: %s took $$(($$(date +%%s) - start)) s"\n' \
        "$world" "$ROOT/build/$world" "$world"
    done
  } > "$ROOT/build/worlds.mk"
  make --no-print-directory -k --output-sync=recurse -j"$JOBS" -f "$ROOT/build/worlds.mk"
}
