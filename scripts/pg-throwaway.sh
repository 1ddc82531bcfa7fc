#!/usr/bin/env bash
# start <folder>: initialises a PostgreSQL 15 cluster in <folder> on a free port of 127.0.0.1 with
#                 the login adm/admpsw, and prints "127.0.0.1:<port>".
# stop <folder>:  stops it.
set -euo pipefail
cmd=$1
dir=$2
bin=/usr/lib/postgresql/15/bin

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  pwfile=$(mktemp)
  echo admpsw >"$pwfile"
  chmod 644 "$pwfile"
  as_owner "$bin/initdb" -D "$dir/data" -U adm --pwfile="$pwfile" -A md5 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  rm -f "$pwfile"
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null
  echo "127.0.0.1:$port"
  ;;
stop)
  as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  ;;
*)
  echo "usage: $0 start|stop <folder>" >&2
  exit 2
  ;;
esac
