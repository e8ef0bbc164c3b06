#!/usr/bin/env bash
# The print system the tests talk to: a CUPS scheduler of their own, with its configuration,
# spool, logs, local socket and capture folder in a private temporary folder (mode 0700), and
# the test queues below, whose backend stores every job in that capture folder. The machine's
# own scheduler, its queues and its CUPS folders are never touched; nothing needs root.
#
#   start-services.sh LINK          start it (after stopping one that LINK still names)
#   start-services.sh --stop LINK   stop it and remove its folder
#
# LINK (CTest passes BUILD/test-cups) becomes a symbolic link to the private folder, so that
# the tests reach the scheduler as CUPS_SERVER=LINK/cups.sock and read the jobs from
# LINK/capture. Without CUPS installed it only says so, and the printer tests skip.
set -euo pipefail
cd "$(dirname "$0")/.."

# The test queues, one a line: the name, then lpadmin's arguments for the queue's model (a
# path is taken from the top of the source tree).
QUEUES=(
  "LumekoTest -m raw"
  "LumekoDuplex -P scripts/lumeko-duplex.ppd"
)

stop=0
if [[ "${1:-}" == "--stop" ]]; then
  stop=1
  shift
fi
LINK=${1:?usage: start-services.sh [--stop] LINK}
case "$LINK" in /*) ;; *) LINK="$PWD/$LINK" ;; esac

# The scheduler that LINK names, when it is the one this script started there: its process
# id is recorded in the folder and its command line names the folder's configuration.
OurScheduler() {
  local folder=$1 pid
  pid=$(cat "$folder/cupsd.pid" 2>/dev/null) || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qF -- "$folder/conf/cupsd.conf" || return 1
  echo "$pid"
}

# Stops the scheduler of an earlier start and removes its folder (only a folder this script
# made: named lumeko-cups.*, owned by this user).
Stop() {
  [[ -L "$LINK" ]] || return 0
  local folder pid
  folder=$(readlink "$LINK")
  if [[ "$(basename "$folder")" == lumeko-cups.* && -O "$folder" ]]; then
    if pid=$(OurScheduler "$folder"); then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -rf "$folder"
  fi
  rm -f "$LINK"
}

Stop
if ((stop)); then
  echo "start-services: test print system stopped"
  exit 0
fi

CUPSD=$(PATH="$PATH:/usr/sbin:/sbin" command -v cupsd || true)
if [[ -z "$CUPSD" ]] || ! command -v lpadmin >/dev/null; then
  echo "start-services: CUPS is not installed (scripts/setup.sh --test); CUPS tests will skip" >&2
  exit 0
fi
SYSTEM_BIN=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)

folder=$(mktemp -d "${TMPDIR:-/tmp}/lumeko-cups.XXXXXX")
chmod 0700 "$folder"
ln -sfn "$folder" "$LINK"
# A start that fails on the way leaves nothing behind.
trap 'Stop' ERR
mkdir -p "$folder"/{conf,spool/tmp,cache,state,log,ssl,bin/backend,capture/options}
chmod 0700 "$folder/capture"
# The programs the scheduler runs: the system's, but for the backends, which are only the
# capture backend. Mode 0700 makes a scheduler started as root run it as root (the folder is
# closed to the unprivileged user it would otherwise take); one started by a user runs
# everything as that user.
for part in cgi-bin daemon driver filter monitor notifier; do
  [[ -e "$SYSTEM_BIN/$part" ]] && ln -s "$SYSTEM_BIN/$part" "$folder/bin/$part"
done
install -m 0700 scripts/lumeko-capture-backend "$folder/bin/backend/lumeko-capture"

sock="$folder/cups.sock"
cat >"$folder/conf/cupsd.conf" <<EOF
# Only the local socket of the private folder: no network port, no sharing, no browsing.
Listen $sock
LogLevel warn
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
PreserveJobHistory No
PreserveJobFiles No
DefaultAuthType None
# The socket's folder is closed to everyone but its owner, so whoever reaches it may do all.
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
{
  echo "ServerRoot $folder/conf"
  echo "RequestRoot $folder/spool"
  echo "TempDir $folder/spool/tmp"
  echo "CacheDir $folder/cache"
  echo "StateDir $folder/state"
  echo "ServerBin $folder/bin"
  echo "ServerKeychain $folder/ssl"
  echo "CreateSelfSignedCerts no"
  echo "AccessLog $folder/log/access_log"
  echo "ErrorLog $folder/log/error_log"
  echo "PageLog $folder/log/page_log"
  echo "Printcap $folder/printcap"
  echo "FileDevice No"
  if [[ "$(id -u)" != 0 ]]; then
    echo "User $(id -un)"
    echo "Group $(id -gn)"
    echo "SystemGroup $(id -gn)"
  fi
} >"$folder/conf/cups-files.conf"

# In the foreground of a process of its own, so that its id is known; its output goes to the
# folder's log, so that nothing waits for it to close the caller's.
"$CUPSD" -f -c "$folder/conf/cupsd.conf" -s "$folder/conf/cups-files.conf" \
  </dev/null >>"$folder/log/cupsd.out" 2>&1 &
echo $! >"$folder/cupsd.pid"
export CUPS_SERVER="$sock"
for _ in $(seq 1 100); do
  lpstat -r 2>/dev/null | grep -q "is running" && break
  sleep 0.1
done
if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  echo "start-services: the test scheduler did not start:" >&2
  cat "$folder/log/cupsd.out" "$folder/log/error_log" >&2 2>/dev/null || true
  Stop
  exit 1
fi

for queue in "${QUEUES[@]}"; do
  read -r -a words <<<"$queue"
  name=${words[0]}
  # The raw model's note that raw queues are deprecated is no error of ours.
  lpadmin -p "$name" -v "lumeko-capture:$folder/capture" "${words[@]:1}" \
    -D "Lumeko test queue" -o printer-error-policy=abort-job 2>&1 | grep -v -i "deprecated" >&2 || true
  cupsenable "$name"
  cupsaccept "$name"
  if ! lpstat -p "$name" >/dev/null 2>&1; then
    echo "start-services: queue $name was not created" >&2
    cat "$folder/log/error_log" >&2 2>/dev/null || true
    Stop
    exit 1
  fi
done
echo "start-services: test print system at $sock, queues: $(lpstat -e | tr '\n' ' ')"
