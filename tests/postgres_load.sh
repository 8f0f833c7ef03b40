#!/usr/bin/env bash
# Loads vlexport's SQL files of every demo image into PostgreSQL: a
# throw-away server of its own (initdb, a socket in a temporary directory,
# no TCP), started for the test and stopped after it; skipped (77) where no
# PostgreSQL server programs are installed.
#   postgres_load.sh BIN_DIR DATA_PACKAGE_PY PYTHON
set -euo pipefail
bin_dir=$1 script=$2 python=$3
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -n 1 || true)
if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ] || ! command -v psql > /dev/null; then
  echo "no PostgreSQL server programs: not loaded"
  exit 77
fi
dir=$(mktemp -d)
as_server=()
if [ "$(id -u)" = 0 ]; then
  # The server refuses to run as root.
  if ! id postgres > /dev/null 2>&1; then
    echo "running as root without a postgres user: not loaded"
    rm -rf "$dir"
    exit 77
  fi
  chown postgres "$dir"
  as_server=(runuser -u postgres --)
fi
stop() {
  "${as_server[@]}" "$pg_bin/pg_ctl" -D "$dir/data" -m immediate stop > /dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as_server[@]}" "$pg_bin/initdb" -D "$dir/data" -A trust -U vl -E UTF8 --locale=C --no-sync > "$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log"; exit 1; }
"${as_server[@]}" "$pg_bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-k $dir -c listen_addresses= -c fsync=off" start > /dev/null ||
  { cat "$dir/server.log"; exit 1; }
VL_PSQL="psql -X -h $dir -U vl -d postgres" "$python" "$script" "$bin_dir"
