#!/usr/bin/env bash
# A headless run without --frames goes on until it is told to stop: SIGTERM or SIGINT (the signal named by $2)
# ends it with status 0 as a terminate does, the store saved.
set -u
zell=$1
sig=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$zell" --headless --documents "$dir/docs" >"$dir/log" 2>&1 &
pid=$!

# The application installs its handlers as it launches: wait for them (SigCgt bit n-1 of signal n).
number=$(kill -l "$sig")
for ((i = 0; ; i++)); do
  caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  [ -n "$caught" ] && (((0x$caught >> (number - 1)) & 1)) && break
  if ! kill -0 "$pid" 2>/dev/null; then echo "zell ended before the signal:"; cat "$dir/log"; exit 1; fi
  if ((i > 1200)); then echo "no $sig handler after 120 s"; kill -9 "$pid"; exit 1; fi
  sleep 0.1
done
sleep 0.5
kill -s "$sig" "$pid"
for ((i = 0; ; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  if ((i > 600)); then echo "still running 60 s after $sig"; kill -9 "$pid"; tail -20 "$dir/log"; exit 1; fi
  sleep 0.1
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "exit status $status after $sig"; tail -30 "$dir/log"; exit 1; }
grep -q "SIG$sig received; terminating" "$dir/log" || { echo "no word of the signal:"; tail -30 "$dir/log"; exit 1; }
[ -s "$dir/docs/keys.data" ] || { echo "the store was not saved on the way out"; ls -la "$dir/docs"; exit 1; }
echo "ended on $sig with status 0, store saved"
