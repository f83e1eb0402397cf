#!/bin/bash
# A PostgreSQL primary and its streaming standby for one test, on free ports
# of 127.0.0.1, run as the postgres user in a folder of the test's own.
#   start         makes and starts both; prints "DIR PRIMARY_PORT STANDBY_PORT"
#   fail DIR      stops the primary at once and promotes the standby
#   stop DIR      stops both and removes the folder
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/lib/common.sh"
. "$here/../../scripts/lib/postgres.sh"

action=$1 dir=${2:-}
bin=$(vx_pg_bin)
[ -n "$bin" ] || { vx_log "нет программ сервера PostgreSQL"; exit 1; }

server() { # name port
  vx_pg_user_run "$bin/pg_ctl" -D "$dir/$1" -w -t 60 -l "$dir/$1.log" \
    -o "-h 127.0.0.1 -p $2 -k $dir -c fsync=off" start >/dev/null
}

case $action in
start)
  vx_pg_reachable "$bin"
  dir=$(mktemp -d /tmp/vx-standby.XXXXXX)
  chmod 755 "$dir"
  vx_as_root chown postgres "$dir"
  vx_pg_user_run "$bin/initdb" -D "$dir/primary" -E UTF8 --locale=C.UTF-8 --auth=trust \
    -U postgres >"$dir/initdb.log" 2>&1
  printf '%s\n' 'local all all trust' 'host all all 127.0.0.1/32 trust' \
    'host replication all 127.0.0.1/32 trust' |
    vx_pg_user_run tee "$dir/primary/pg_hba.conf" >/dev/null
  primary=$(vx_free_port)
  server primary "$primary"
  me=$(id -un)
  if [ "$me" != postgres ]; then
    vx_pg_user_run "$bin/psql" -q -h 127.0.0.1 -p "$primary" -U postgres -d postgres \
      -c "CREATE ROLE \"$me\" SUPERUSER LOGIN" >/dev/null
  fi
  vx_pg_user_run "$bin/pg_basebackup" -h 127.0.0.1 -p "$primary" -U postgres \
    -D "$dir/standby" -R -X stream >"$dir/basebackup.log" 2>&1
  standby=$(vx_free_port)
  server standby "$standby"
  echo "$dir $primary $standby"
  ;;
fail)
  vx_pg_user_run "$bin/pg_ctl" -D "$dir/primary" -m immediate -w stop >/dev/null
  vx_pg_user_run "$bin/pg_ctl" -D "$dir/standby" -w -t 60 promote >/dev/null
  ;;
stop)
  for s in primary standby; do
    [ -d "$dir/$s" ] && vx_pg_user_run "$bin/pg_ctl" -D "$dir/$s" -m immediate -w stop \
      >/dev/null 2>&1 || true
  done
  case $dir in /tmp/vx-standby.*) vx_as_root rm -rf "$dir" ;; esac
  ;;
esac
