# Shared helpers of the set-up, run and test commands. Sourced, not run.

VX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VX_BUILD=${VX_BUILD:-$VX_ROOT/build}

# Packages the build and the programs need on Debian 12.
VX_BUILD_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev
  fonts-dejavu-core libssl-dev libpq-dev
)
# What the test command needs beside them.
VX_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev postgresql
)

vx_log() { printf '==> %s\n' "$*" >&2; }

vx_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only the packages that are missing, without questions.
vx_install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  vx_log "installing: ${missing[*]}"
  vx_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  vx_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures and builds; arguments go to cmake's configure step.
vx_build() {
  cmake -S "$VX_ROOT" -B "$VX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$VX_BUILD" -j"$(nproc)"
}
