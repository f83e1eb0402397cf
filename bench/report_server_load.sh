#!/usr/bin/env bash
# The report server under load, beside PostgreSQL's own benchmark of the
# same page's query. Starts its own throwaway PostgreSQL (loopback), a demo
# register, a login of its own and vxreports with a throwaway certificate;
# then:
#  1. pgbench: the user list page's query over 10 persistent connections;
#  2. wrk: the user list page with 10 concurrent keep-alive clients;
#     goal: wrk's rate at least 25 % of pgbench's, and no failed request;
#  3. beside a client asking for the page every half second, 1,100 slow
#     clients (TLS, then a byte a second) and a burst of 100 wrong
#     passwords from another loopback address; goal: every page in
#     under 2 s.
# Usage: bench/report_server_load.sh [seconds per run, default 20]
# The build (build/) must hold vxdb and vxreports (scripts/run or scripts/test).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/lib/common.sh"
. "$ROOT/scripts/lib/postgres.sh"
SECONDS_EACH=${1:-20}
vx_install_missing wrk python3 curl openssl postgresql
VXDB=$VX_BUILD/server/vxdb
VXREPORTS=$VX_BUILD/bin/vxreports
[ -x "$VXDB" ] && [ -x "$VXREPORTS" ] || vx_die "нет $VXDB или $VXREPORTS" "Соберите проект: scripts/test или scripts/run."

WORK=$(mktemp -d /tmp/vx-load.XXXXXX)
SERVER_PID=
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  vx_pg_stop
  [ -n "${VX_KEEP_WORK:-}" ] && echo "kept: $WORK" || rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
vx_pg_start || vx_die "PostgreSQL не запустился"
PG="-h 127.0.0.1 -p $VX_PG_PORT"
"$VXDB" --engine postgres --data-source "127.0.0.1:$VX_PG_PORT" --database vx_load --demo \
  --key-file "$WORK/vx.key" >/dev/null
psql $PG -d vx_load -qc "CREATE ROLE vx_load_reader LOGIN PASSWORD 'load-reader'" \
  -c "GRANT SELECT ON ALL TABLES IN SCHEMA public TO vx_load_reader"
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
  -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout "$WORK/key.pem" \
  -out "$WORK/cert.pem" 2>/dev/null
RPORT=$(vx_free_port)
cat >"$WORK/Vantorix.ini" <<INI
[Database]
Engine=postgres
DataSource=127.0.0.1:$VX_PG_PORT
Name=vx_load
[Secrets]
KeyFile=vx.key
[ReportServer]
Address=127.0.0.1
Port=$RPORT
Certificate=cert.pem
Key=key.pem
Log=requests.log
INI
"$VXREPORTS" --settings "$WORK/Vantorix.ini" 2>"$WORK/server.err" &
SERVER_PID=$!
for _ in $(seq 1 100); do
  grep -q 'принимает' "$WORK/requests.log" 2>/dev/null && break
  sleep 0.1
done
grep -q 'принимает' "$WORK/requests.log" || { cat "$WORK/server.err"; vx_die "vxreports не запустился"; }
URL="https://127.0.0.1:$RPORT/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2fuser.list"
AUTH="Basic $(printf 'vx_load_reader:load-reader' | base64)"

# The page's query, as the server runs it for each request.
cat >"$WORK/userlist.sql" <<'SQL'
SELECT u."ID" AS "ID", u."Name" AS "Name", u."Login" AS "Login", u."Domain" AS "Domain",
       d."DprtName" AS "Department", w."WrkpName" AS "Workplace", w."Phone" AS "Phone",
       u."EMail" AS "EMail"
FROM "User" u
    LEFT JOIN "Workplace" w ON w."IdWorkplace" = (SELECT f."IdWorkplace"
      FROM "Workplace" f WHERE f."User" = u."ID"
      ORDER BY COALESCE(f."WrkpOrder", 0), f."IdWorkplace" LIMIT 1)
    LEFT JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
WHERE NOT u."Ignored" ORDER BY u."Name" IS NULL, u."Name", u."Login", u."ID";
SQL
PGBENCH=$(vx_pg_bin)/pgbench
TPS=$(PGPASSWORD=load-reader "$PGBENCH" $PG -U vx_load_reader -n -c 10 -j 2 -T "$SECONDS_EACH" \
  -M prepared -f "$WORK/userlist.sql" vx_load 2>/dev/null | sed -n 's/^tps = \([0-9.]*\).*/\1/p')
WRK=$(wrk -t 2 -c 10 -d "${SECONDS_EACH}s" -H "Authorization: $AUTH" "$URL")
RPS=$(printf '%s\n' "$WRK" | sed -n 's/^Requests\/sec: *\([0-9.]*\)/\1/p')
FAILED=$(printf '%s\n' "$WRK" | sed -n 's/^ *Non-2xx or 3xx responses: *\([0-9]*\)/\1/p')
ERRORS=$(printf '%s\n' "$WRK" | sed -n 's/^ *Socket errors: *\(.*\)/\1/p')
RATIO=$(awk -v a="$RPS" -v b="$TPS" 'BEGIN { printf "%.3f", a / b }')
echo "pgbench, the page's query, 10 connections: $TPS per second"
echo "wrk, the page, 10 keep-alive clients:       $RPS per second (failed: ${FAILED:-0}${ERRORS:+; $ERRORS})"
echo "ratio: $RATIO (goal: at least 0.25)"

python3 "$ROOT/bench/report_flood.py" --port "$RPORT" --slow 1100 --burst 100 \
  --seconds "$SECONDS_EACH" &
FLOOD=$!
sleep 2
WORST=0
BAD=0
N=0
END=$((SECONDS + SECONDS_EACH - 4))
while [ "$SECONDS" -lt "$END" ]; do
  R=$(curl -sk -o /dev/null -w '%{http_code} %{time_total}' -H "Authorization: $AUTH" "$URL" || echo "000 99")
  N=$((N + 1))
  [ "${R%% *}" = 200 ] || BAD=$((BAD + 1))
  WORST=$(awk -v a="$WORST" -v b="${R#* }" 'BEGIN { print (b > a ? b : a) }')
  sleep 0.5
done
wait "$FLOOD" || true
echo "beside 1,100 slow clients and 100 wrong passwords: $N pages, $BAD failed, slowest ${WORST} s (goal: under 2 s)"
awk -v r="$RATIO" -v f="${FAILED:-0}" -v w="$WORST" -v b="$BAD" \
  'BEGIN { exit !(r >= 0.25 && f == 0 && w < 2 && b == 0) }' && echo "goal met" || { echo "goal NOT met"; exit 1; }
