# A throwaway PostgreSQL server for the tests: its own data directory, a free
# port on 127.0.0.1, run as the postgres user, stopped by its data directory.
# The system's own cluster (port 5432), which installing PostgreSQL starts, is
# neither used nor touched. Sourced after common.sh; nothing runs on sourcing.

VX_PG_DIR=
VX_PG_PORT=

# The newest installed server's programs; empty when there is none.
vx_pg_bin() {
  local dir best=
  for dir in /usr/lib/postgresql/*/bin; do
    [ -x "$dir/initdb" ] || continue
    if [ -z "$best" ] || [ "$(printf '%s\n%s\n' "$best" "$dir" | sort -V | tail -n 1)" = "$dir" ]; then
      best=$dir
    fi
  done
  printf '%s' "${VX_PG_BIN:-$best}"
}

vx_pg_user_run() {
  if [ "$(id -un)" = postgres ]; then "$@"
  elif [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"
  else sudo -u postgres "$@"; fi
}

vx_free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 30000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return 0; }
  done
  return 1
}

# The server runs as the postgres user, which must reach its programs and
# /tmp. A root folder closed to other users (mode 700, as some minimal
# installations leave it) blocks every service account: as root, opened to
# the mode every Debian system has; otherwise said so.
vx_pg_reachable() {
  vx_pg_user_run test -x "$1/initdb" -a -w /tmp 2>/dev/null && return 0
  local mode; mode=$(stat -c %a /)
  if [ "$(id -u)" -eq 0 ] && [ $((8#$mode & 8#005)) -ne 5 ]; then
    vx_log "корневая папка / закрыта для других пользователей (права $mode): открываю её (755), как в любой системе Debian"
    chmod o+rx / && vx_pg_user_run test -x "$1/initdb" -a -w /tmp && return 0
  fi
  vx_log "пользователь postgres не может запустить $1/initdb или писать в /tmp: проверьте права папок"
  return 1
}

# Starts the server; on failure says why and returns non-zero.
vx_pg_start() {
  local bin; bin=$(vx_pg_bin)
  [ -n "$bin" ] || { vx_log "не найдены программы сервера PostgreSQL (/usr/lib/postgresql/*/bin)"; return 1; }
  id postgres >/dev/null 2>&1 || { vx_log "нет пользователя postgres: пакет postgresql установлен не полностью"; return 1; }
  if [ "$(id -u)" -ne 0 ] && [ "$(id -un)" != postgres ] && ! sudo -n -u postgres true 2>/dev/null; then
    vx_log "сервер запускается от пользователя postgres: нужны root или sudo без пароля"
    return 1
  fi
  vx_pg_reachable "$bin" || return 1
  VX_PG_DIR=$(mktemp -d /tmp/vx-pg.XXXXXX)
  chmod 755 "$VX_PG_DIR"
  vx_as_root chown postgres "$VX_PG_DIR"
  vx_pg_user_run "$bin/initdb" -D "$VX_PG_DIR/data" -E UTF8 --locale=C.UTF-8 \
    --auth=trust -U postgres >"$VX_PG_DIR/initdb.log" 2>&1 || {
    cat "$VX_PG_DIR/initdb.log" >&2; vx_log "initdb не удался"; return 1; }
  # Logins by password are checked as a real server checks them (the report
  # server's tests log in so); the postgres user and the tests' own come in
  # without one.
  local me; me=$(id -un)
  printf '%s\n' 'local all all trust' 'host all postgres 127.0.0.1/32 trust' \
    "host all \"$me\" 127.0.0.1/32 trust" 'host all all 127.0.0.1/32 scram-sha-256' |
    vx_pg_user_run tee "$VX_PG_DIR/data/pg_hba.conf" >/dev/null
  local tries
  for tries in 1 2 3; do
    VX_PG_PORT=$(vx_free_port) || return 1
    if vx_pg_user_run "$bin/pg_ctl" -D "$VX_PG_DIR/data" -w -t 60 \
      -l "$VX_PG_DIR/server.log" \
      -o "-h 127.0.0.1 -p $VX_PG_PORT -k $VX_PG_DIR -c fsync=off" start >/dev/null; then
      break
    fi
    VX_PG_PORT=
  done
  [ -n "$VX_PG_PORT" ] || { cat "$VX_PG_DIR/server.log" >&2; vx_log "сервер PostgreSQL не запустился"; return 1; }
  # The tests log in as the user who runs them, as the programs do.
  if [ "$me" != postgres ]; then
    vx_pg_user_run "$bin/psql" -q -h 127.0.0.1 -p "$VX_PG_PORT" -U postgres -d postgres \
      -c "CREATE ROLE \"$me\" SUPERUSER LOGIN" >/dev/null || return 1
  fi
  vx_log "PostgreSQL на 127.0.0.1:$VX_PG_PORT ($VX_PG_DIR)"
}

vx_pg_stop() {
  [ -n "$VX_PG_DIR" ] && [ -d "$VX_PG_DIR/data" ] || return 0
  local bin; bin=$(vx_pg_bin)
  vx_pg_user_run "$bin/pg_ctl" -D "$VX_PG_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  vx_as_root rm -rf "$VX_PG_DIR" 2>/dev/null || rm -rf "$VX_PG_DIR" 2>/dev/null || true
  VX_PG_DIR=
}
