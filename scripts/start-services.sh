#!/usr/bin/env bash
# Starts what the tests talk to: the CUPS scheduler with the test queue "LumekoTest", whose
# backend stores every job in $LUMEKO_CUPS_CAPTURE (default /tmp/lumeko-cups-capture).
# Safe to run again. Without CUPS, or without the rights to start it, the printer tests skip.
set -euo pipefail
cd "$(dirname "$0")/.."

QUEUE=${LUMEKO_CUPS_QUEUE:-LumekoTest}
CAPTURE=${LUMEKO_CUPS_CAPTURE:-/tmp/lumeko-cups-capture}

SUDO=""
if [[ "$(id -u)" != 0 ]]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
  else
    echo "start-services: not root and no sudo; CUPS tests will skip" >&2
    exit 0
  fi
fi

if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
  echo "start-services: CUPS is not installed (scripts/setup.sh --test); CUPS tests will skip" >&2
  exit 0
fi

scheduler_running() { lpstat -r 2>/dev/null | grep -q "is running"; }

# The scheduler: started directly (no service manager on the CI machines); it detaches itself.
if ! scheduler_running; then
  $SUDO mkdir -p /run/cups
  $SUDO cupsd
  for _ in $(seq 1 50); do
    scheduler_running && break
    sleep 0.2
  done
  if ! scheduler_running; then
    echo "start-services: cupsd did not start" >&2
    exit 1
  fi
fi

# The capture folder, writable by the backend (which runs as the scheduler's unprivileged
# user) and readable by the tests.
$SUDO mkdir -p "$CAPTURE"
$SUDO chmod 1777 "$CAPTURE"

# The backend: mode 0755 makes CUPS run it as its unprivileged user, not as root.
BACKEND_DIR=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)/backend
$SUDO install -m 0755 -o root -g root scripts/lumeko-capture-backend "$BACKEND_DIR/lumeko-capture"

# The queue: raw, so that the job's PDF reaches the backend unchanged. lpadmin updates a queue
# that exists already.
$SUDO lpadmin -p "$QUEUE" -E -v "lumeko-capture:$CAPTURE" -m raw \
  -D "Lumeko test queue" -o printer-error-policy=abort-job 2>&1 | grep -v -i "deprecated" >&2 || true
$SUDO cupsenable "$QUEUE"
$SUDO cupsaccept "$QUEUE"

if ! lpstat -p "$QUEUE" >/dev/null 2>&1; then
  echo "start-services: queue $QUEUE was not created" >&2
  exit 1
fi
echo "start-services: CUPS running, queue $QUEUE captures into $CAPTURE"
