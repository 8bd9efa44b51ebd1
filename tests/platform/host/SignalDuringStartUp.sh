#!/usr/bin/env bash
# SIGINT or SIGTERM (the signal named by $2) sent at several moments of a headless run's start-up ends it:
# as soon as the program runs, as soon as its handlers are in, once it starts its first thread (the display
# opening, before the application launches) and after each of its first log lines. The run starts with the
# signal at its default, as a terminal's foreground job has it. Sent before main could install the handlers,
# the default ends the process; from then on the run says it received the signal, terminates as a quit does
# and ends with status 0. A signal that is lost leaves the run going to its last frame, which fails the test.
set -u
zell=$1
sig=$2
number=$(kill -l "$sig")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# Runs zell, sends the signal at the moment named ("now", "handlers" or "line N") and checks the end.
try() {
  local moment=$1 run=$dir/run$RANDOM
  mkdir -p "$run"
  mkfifo "$run/err"
  env --default-signal=INT,TERM "$zell" --headless --frames 20000 --documents "$run/docs" 2>"$run/err" >/dev/null &
  local pid=$!
  exec 3<"$run/err"
  : >"$run/log"
  case $moment in
  now)
    # Once the program's own image runs (the shell and env before it may ignore SIGINT).
    local image
    image=$(readlink -f "$zell")
    while kill -0 "$pid" 2>/dev/null && [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$image" ]; do :; done
    ;;
  threads)
    # Once it runs a second thread: the display is being opened, before the application launches.
    while kill -0 "$pid" 2>/dev/null; do
      local tasks=(/proc/$pid/task/*)
      ((${#tasks[@]} > 1)) && break
    done
    ;;
  handlers)
    # SigCgt bit n-1 stands for signal n; read until it is set or the run has ended.
    while kill -0 "$pid" 2>/dev/null; do
      local caught
      caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
      [ -n "$caught" ] && (((0x$caught >> (number - 1)) & 1)) && break
    done
    ;;
  line\ *)
    local want=${moment#line } got=0 line
    while ((got < want)) && IFS= read -r line <&3; do
      printf '%s\n' "$line" >>"$run/log"
      got=$((got + 1))
    done
    ;;
  esac
  kill -s "$sig" "$pid" 2>/dev/null
  cat <&3 >>"$run/log"
  exec 3<&-
  wait "$pid"
  local status=$?
  if grep -q "SIG$sig received; terminating" "$run/log"; then
    if [ "$status" -ne 0 ]; then
      echo "$sig $moment: exit status $status after the signal was received"; tail -20 "$run/log"; failed=1
    fi
  elif [ "$moment" = now ] && [ "$status" -eq $((128 + number)) ]; then
    : # ended by the default before main ran
  else
    echo "$sig $moment: the run did not take the signal (exit status $status, no word of it)"; tail -20 "$run/log"
    failed=1
  fi
}

try now
try handlers
try threads
for n in 1 2 3 4 6 8; do try "line $n"; done
((failed == 0)) && echo "SIG$sig ended the run at every moment of start-up"
exit $failed
