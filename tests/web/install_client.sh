#!/usr/bin/env bash
# Installs the DevTools client pinned in package-lock.json (puppeteer-core, driving the
# system's Chromium) into WEB-BUILD/npm, unless the same lock file is installed there.
#   install_client.sh SOURCE-DIR WEB-BUILD
set -eu
source_dir=$1
npm_dir=$2/npm
if cmp -s "$source_dir/tests/web/package-lock.json" "$npm_dir/package-lock.json" && [ -d "$npm_dir/node_modules" ]; then
  exit 0
fi
mkdir -p "$npm_dir"
cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$npm_dir/"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$npm_dir" && npm ci --ignore-scripts --no-audit --no-fund > "$log" 2>&1) || { cat "$log"; exit 1; }
