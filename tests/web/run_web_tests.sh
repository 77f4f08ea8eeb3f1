#!/usr/bin/env bash
# The web page's test: builds the page (build-web/, with emscripten), installs the
# DevTools client pinned in package-lock.json beside the page's build, and drives the
# page in headless Chromium against the native binary (page_test.js).
#   run_web_tests.sh SOURCE-DIR WEB-BUILD NATIVE-BINARY NATIVE-SCREENS
# Without emscripten, Chromium, Node.js or npm it fails under CI=true and is skipped
# (status 77) otherwise, with one line either way.
set -u
source_dir=$1
web_build=$2
native=$3
screens=$4
missing=()
command -v emcc > /dev/null || missing+=(emscripten)
command -v cmark-gfm > /dev/null || missing+=(cmark-gfm)
command -v chromium > /dev/null || missing+=(chromium)
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${CI:-}" = true ]; then
    echo "web page test: ${missing[*]} missing (bash scripts/install-deps.sh web)"
    exit 1
  fi
  echo "web page test skipped: ${missing[*]} missing (bash scripts/install-deps.sh web)"
  exit 77
fi
export NODE_PATH=/usr/share/nodejs  # emscripten's own JavaScript tools
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ ! -f "$web_build/build.ninja" ]; then
  emcmake cmake -S "$source_dir" -B "$web_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKELVANTO_TESTS=OFF -DKELVANTO_WINDOW=OFF > "$log" 2>&1 || { cat "$log"; exit 1; }
fi
cmake --build "$web_build" -j 4 > "$log" 2>&1 || { tail -n 40 "$log"; exit 1; }
bash "$source_dir/tests/web/install_client.sh" "$source_dir" "$web_build" || exit 1
exec node "$source_dir/tests/web/page_test.js" "$source_dir" "$web_build" "$native" "$screens"
