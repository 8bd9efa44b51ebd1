#!/usr/bin/env bash
# The test build's configuration leaves the user's ccache settings as they are.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'max_size = 3.0G\n' >"$work/ccache.conf"
before=$(cat "$work/ccache.conf")
CCACHE_CONFIGPATH="$work/ccache.conf" "$source_dir/scripts/configure-test" "$work/build"
after=$(cat "$work/ccache.conf")
if [ "$before" != "$after" ]; then
  echo "scripts/configure-test changed the user's ccache configuration:" >&2
  echo "$after" >&2
  exit 1
fi
echo "the user's ccache configuration is unchanged"
