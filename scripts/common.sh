# Shared by the set-up, run and test scripts: installs what a fresh Debian 12
# machine lacks, then configures and builds into a reused folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libssl-dev libjpeg62-turbo-dev libnl-3-dev libnl-route-3-dev
  libgtest-dev libgmock-dev
  qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  iproute2 nftables util-linux python3 atftp xvfb xauth
  dpkg-dev desktop-file-utils man-db clang
)

# The sanitizer builds and the fuzz build compile with clang: at the
# sanitizers' settings it builds this tree in about a third less time than
# g++ (two cores: address sanitizer 398 -> about 240 s, thread sanitizer
# 363 -> 239 s), and its warnings stop the build as g++'s do in the normal one.
CLANG=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
# The sanitizer trees: the core without windows or benchmarks.
ASAN_TREE=(build-asan "${CLANG[@]}" -DCMAKE_BUILD_TYPE=Debug -DZEDA_SANITIZE=ON -DZEDA_BUILD_UI=OFF -DZEDA_BUILD_BENCH=OFF)
TSAN_TREE=(build-tsan "${CLANG[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEDA_TSAN=ON -DZEDA_BUILD_UI=OFF
  -DZEDA_BUILD_BENCH=OFF)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "==> Installing Debian packages: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# ccache_option: -DZEDA_CCACHE=OFF when ccache's cache holds nothing yet (a
# fresh machine, a CI run), where every compile would miss and a miss costs
# more than compiling directly. ZEDA_CCACHE=ON|OFF in the environment decides
# instead.
ccache_option() {
  if [ -n "${ZEDA_CCACHE:-}" ]; then
    echo "-DZEDA_CCACHE=$ZEDA_CCACHE"
  elif command -v ccache >/dev/null &&
      [ "$(ccache --print-stats 2>/dev/null | awk '$1 == "files_in_cache" { print $2 }')" = 0 ]; then
    echo "-DZEDA_CCACHE=OFF"
  else
    echo "-DZEDA_CCACHE=ON"
  fi
}

# build_tree FOLDER [cmake options...]
build_tree() {
  local dir="$ROOT/$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    echo "==> Configuring $dir"
    cmake -S "$ROOT" -B "$dir" -G Ninja "$(ccache_option)" "$@"
  fi
  echo "==> Building $dir"
  cmake --build "$dir" -j "$JOBS"
}
