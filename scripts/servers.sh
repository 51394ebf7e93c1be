# Test database servers on loopback, each with a throw-away data folder.
# servidores_iniciar exports QUADRIVO_TEST_PG and QUADRIVO_TEST_MYSQL (connection URLs);
# servidores_parar stops them and removes their folders.
# Source this file (bash). Works as root (the servers then run as the postgres and mysql accounts
# of their packages) and as an ordinary user (they run as that user). The passwords are random
# for each start. Calling either function twice is harmless.

_srv_porta_livre() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

# Runs a command as the account (as root), or as it is (as an ordinary user).
_srv_como() {
  local conta=$1
  shift
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$conta" -- "$@"
  else
    "$@"
  fi
}

_srv_pg_bin() {
  local d
  for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [ -x "$d/initdb" ]; then
      echo "$d"
      return 0
    fi
  done
  return 1
}

_srv_iniciar_pg() {
  local bin porta senha
  bin=$(_srv_pg_bin) || {
    echo "servers.sh: PostgreSQL binaries not found" >&2
    return 1
  }
  _QUADRIVO_PG_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quadrivo-pg.XXXXXX")
  chmod 755 "$_QUADRIVO_PG_DIR"
  mkdir -p "$_QUADRIVO_PG_DIR/data"
  [ "$(id -u)" -eq 0 ] && chown -R postgres:postgres "$_QUADRIVO_PG_DIR"
  senha=$(openssl rand -hex 16)
  printf '%s\n' "$senha" >"$_QUADRIVO_PG_DIR/senha"
  [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$_QUADRIVO_PG_DIR/senha"
  chmod 600 "$_QUADRIVO_PG_DIR/senha"
  _srv_como postgres "$bin/initdb" -D "$_QUADRIVO_PG_DIR/data" -U postgres --pwfile="$_QUADRIVO_PG_DIR/senha" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$_QUADRIVO_PG_DIR/initdb.log" 2>&1 || {
    echo "servers.sh: initdb failed:" >&2
    tail -n 20 "$_QUADRIVO_PG_DIR/initdb.log" >&2
    return 1
  }
  rm -f "$_QUADRIVO_PG_DIR/senha"
  porta=$(_srv_porta_livre)
  # -w waits (at most -t seconds) until the server accepts connections.
  _srv_como postgres "$bin/pg_ctl" -D "$_QUADRIVO_PG_DIR/data" -l "$_QUADRIVO_PG_DIR/server.log" -w -t 60 \
    -o "-h 127.0.0.1 -p $porta -k $_QUADRIVO_PG_DIR -c max_connections=200 -c fsync=off" start >/dev/null || {
    echo "servers.sh: PostgreSQL did not start:" >&2
    tail -n 20 "$_QUADRIVO_PG_DIR/server.log" >&2
    return 1
  }
  _QUADRIVO_PG_BIN=$bin
  export QUADRIVO_TEST_PG="postgresql://postgres:$senha@127.0.0.1:$porta/postgres"
}

_srv_iniciar_mysql() {
  local porta senha socket i
  _QUADRIVO_MYSQL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/quadrivo-mysql.XXXXXX")
  chmod 755 "$_QUADRIVO_MYSQL_DIR"
  mkdir -p "$_QUADRIVO_MYSQL_DIR/data"
  local usuario=()
  if [ "$(id -u)" -eq 0 ]; then
    chown -R mysql:mysql "$_QUADRIVO_MYSQL_DIR"
    usuario=(--user=mysql)
  fi
  mariadb-install-db --no-defaults "${usuario[@]}" --datadir="$_QUADRIVO_MYSQL_DIR/data" \
    --auth-root-authentication-method=normal --skip-test-db >"$_QUADRIVO_MYSQL_DIR/install.log" 2>&1 || {
    echo "servers.sh: mariadb-install-db failed:" >&2
    tail -n 20 "$_QUADRIVO_MYSQL_DIR/install.log" >&2
    return 1
  }
  porta=$(_srv_porta_livre)
  socket="$_QUADRIVO_MYSQL_DIR/mysql.sock"
  mysqld --no-defaults "${usuario[@]}" --datadir="$_QUADRIVO_MYSQL_DIR/data" --socket="$socket" \
    --port="$porta" --bind-address=127.0.0.1 --pid-file="$_QUADRIVO_MYSQL_DIR/mysqld.pid" \
    --log-error="$_QUADRIVO_MYSQL_DIR/server.log" --max-connections=300 --max-allowed-packet=64M \
    --innodb-flush-log-at-trx-commit=0 --skip-name-resolve \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci >/dev/null 2>&1 &
  _QUADRIVO_MYSQL_PID=$!
  for i in $(seq 1 120); do
    if mariadb-admin --no-defaults -S "$socket" -u root ping >/dev/null 2>&1; then break; fi
    if ! kill -0 "$_QUADRIVO_MYSQL_PID" 2>/dev/null; then break; fi
    sleep 0.5
  done
  if ! mariadb-admin --no-defaults -S "$socket" -u root ping >/dev/null 2>&1; then
    echo "servers.sh: MariaDB did not start:" >&2
    tail -n 20 "$_QUADRIVO_MYSQL_DIR/server.log" >&2
    return 1
  fi
  senha=$(openssl rand -hex 16)
  mariadb --no-defaults -S "$socket" -u root -e "
    CREATE USER 'quadrivo'@'127.0.0.1' IDENTIFIED BY '$senha';
    GRANT ALL PRIVILEGES ON *.* TO 'quadrivo'@'127.0.0.1' WITH GRANT OPTION;
    FLUSH PRIVILEGES;" || {
    echo "servers.sh: could not create the MariaDB test account" >&2
    return 1
  }
  export QUADRIVO_TEST_MYSQL="mysql://quadrivo:$senha@127.0.0.1:$porta/"
}

servidores_iniciar() {
  local falhou=0
  if [ -z "${_QUADRIVO_PG_DIR:-}" ]; then
    _srv_iniciar_pg || falhou=1
  fi
  if [ -z "${_QUADRIVO_MYSQL_DIR:-}" ]; then
    _srv_iniciar_mysql || falhou=1
  fi
  if [ "$falhou" -ne 0 ]; then
    echo "servers.sh: a test server did not start; the tests that need it will be skipped" >&2
    return 1
  fi
  return 0
}

servidores_parar() {
  if [ -n "${_QUADRIVO_PG_DIR:-}" ]; then
    if [ -n "${_QUADRIVO_PG_BIN:-}" ] && [ -f "$_QUADRIVO_PG_DIR/data/postmaster.pid" ]; then
      _srv_como postgres "$_QUADRIVO_PG_BIN/pg_ctl" -D "$_QUADRIVO_PG_DIR/data" -m fast -w -t 30 stop \
        >/dev/null 2>&1 || true
    fi
    rm -rf "$_QUADRIVO_PG_DIR"
  fi
  if [ -n "${_QUADRIVO_MYSQL_DIR:-}" ]; then
    if [ -n "${_QUADRIVO_MYSQL_PID:-}" ] && kill -0 "$_QUADRIVO_MYSQL_PID" 2>/dev/null; then
      mariadb-admin --no-defaults -S "$_QUADRIVO_MYSQL_DIR/mysql.sock" -u root shutdown >/dev/null 2>&1 ||
        kill "$_QUADRIVO_MYSQL_PID" 2>/dev/null || true
      local i
      for i in $(seq 1 60); do
        kill -0 "$_QUADRIVO_MYSQL_PID" 2>/dev/null || break
        sleep 0.5
      done
    fi
    rm -rf "$_QUADRIVO_MYSQL_DIR"
  fi
  unset _QUADRIVO_PG_DIR _QUADRIVO_PG_BIN _QUADRIVO_MYSQL_DIR _QUADRIVO_MYSQL_PID QUADRIVO_TEST_PG QUADRIVO_TEST_MYSQL
  return 0
}
