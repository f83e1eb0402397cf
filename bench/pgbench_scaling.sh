#!/usr/bin/env bash
# How far this machine lets PostgreSQL itself scale with the number of
# connections, as a yardstick for BM_MixedUsers: PostgreSQL's own pgbench
# (its read-only and its TPC-B-like transactions) with 1, 2, 5 and 10
# clients against a throwaway server on the loopback, the server and the
# clients sharing the machine as the benchmark's users and server do.
# Prints the median rate of three runs per case and its ratio to one client.
# Usage: bench/pgbench_scaling.sh [seconds per run, default 5]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/lib/common.sh"
. "$ROOT/scripts/lib/postgres.sh"
SECONDS_EACH=${1:-5}
vx_install_missing postgresql
trap vx_pg_stop EXIT
vx_pg_start
export PGHOST=127.0.0.1 PGPORT=$VX_PG_PORT
createdb vx_pgbench
pgbench -i -q -s 2 vx_pgbench >/dev/null 2>&1

median_rate() { # clients, pgbench options…
  local clients=$1; shift
  local run
  for run in 1 2 3; do
    pgbench -n "$@" -c "$clients" -j "$clients" -T "$SECONDS_EACH" vx_pgbench 2>/dev/null |
      sed -n 's/^tps = \([0-9.]*\).*/\1/p'
  done | sort -n | sed -n 2p
}

for kind in "read-only:-S" "TPC-B:"; do
  name=${kind%%:*} options=${kind#*:}
  one=
  for clients in 1 2 5 10; do
    # shellcheck disable=SC2086 # the options are words
    rate=$(median_rate "$clients" $options)
    one=${one:-$rate}
    awk -v n="$name" -v c="$clients" -v r="$rate" -v o="$one" \
      'BEGIN { printf "%-9s clients %2d: %9.0f tps, %.2f × one client\n", n, c, r, r / o }'
  done
done
