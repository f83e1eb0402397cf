# Shared helpers of the set-up, run and test commands. Sourced, not run:
# nothing here may need a package before vx_install_missing has installed it.

VX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
VX_BUILD=${VX_BUILD:-$VX_ROOT/build}

# Packages the build and the programs need on Debian 12.
VX_BUILD_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev
  fonts-dejavu-core libssl-dev libpq-dev libldap-dev libsodium-dev
  libqrencode-dev qt6-charts-dev libqt6opengl6-dev
)
# What opening a report or a link in the browser, and the domain import's
# Kerberos login (SASL GSSAPI), need on a desktop.
VX_RUN_PACKAGES=(
  xdg-utils libsasl2-modules-gssapi-mit
)
# What the test command needs beside the build packages.
VX_TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev postgresql util-linux iproute2
  slapd ldap-utils libsasl2-modules-gssapi-mit chromium poppler-utils openssl strace
  libc6-dbg curl python3-jsonschema
)
# (curl and python3-jsonschema: the API asked as other programs ask it, and
# each answer checked against the schemas of its description.)
# (libc6-dbg: the C library's function names in the sanitizers' reports,
# which the ThreadSanitizer suppressions name.)

vx_log() { printf '==> %s\n' "$*" >&2; }

# Ends the command with what failed and what to do about it.
vx_die() {
  printf '==> ОШИБКА: %s\n' "$1" >&2
  shift
  local line
  for line in "$@"; do printf '    %s\n' "$line" >&2; done
  exit 1
}

vx_as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    vx_die "нужны права администратора для: $*" \
      "Запустите команду от root или установите sudo и дайте себе право на него."
  fi
}

# Installs only the packages that are missing, without questions.
vx_install_missing() {
  command -v dpkg-query >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1 ||
    vx_die "нет apt-get и dpkg-query: команды рассчитаны на Debian 12." \
      "Установите вручную: $*"
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  vx_log "устанавливаются пакеты: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1 && ! sudo -n true 2>/dev/null; then
    vx_log "sudo спросит пароль, чтобы установить пакеты"
  fi
  vx_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q ||
    vx_die "apt-get update не удался." "Проверьте доступ к хранилищу пакетов Debian и повторите."
  vx_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}" ||
    vx_die "не удалось установить пакеты: ${missing[*]}" \
      "Посмотрите сообщение apt-get выше, исправьте причину и повторите."
}

# Configures and builds (every target, or those VX_TARGETS names); arguments
# go to cmake's configure step. A build with nothing changed does nothing.
vx_build() {
  cmake -S "$VX_ROOT" -B "$VX_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null ||
    vx_die "CMake не смог настроить сборку в $VX_BUILD." \
      "Сообщение выше называет причину; при смене пакетов помогает удалить $VX_BUILD."
  local targets=()
  [ -n "${VX_TARGETS:-}" ] && targets=(--target $VX_TARGETS)
  cmake --build "$VX_BUILD" -j"$(nproc)" "${targets[@]}" ||
    vx_die "сборка не удалась." "Ошибка компилятора выше называет файл и строку."
}
