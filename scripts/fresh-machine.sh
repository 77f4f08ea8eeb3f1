#!/usr/bin/env bash
# The README's two commands on a clean Debian 12, as a new user meets them: a minimal
# system (debootstrap --variant=minbase) in a temporary folder, with the host's package
# sources, package-client configuration and certificate store, and git and make added;
# the current HEAD of this checkout cloned under /root; then `make run` twice with the
# README's answers and `make test CI=true`. One line per step says how it went and how
# long it took; each step's output is kept in the log folder. The folder is removed at
# the end, whatever happens (its mounts first).
#   fresh-machine.sh          as root; `make fresh-check` runs it
# Environment: FRESH_MACHINE_CACHE (default /var/cache/kelvanto-fresh-machine) keeps the
# base system's tarball for the next run; FRESH_MACHINE_LOGS (default build/fresh-machine
# in this checkout) receives the logs; JOBS, when set, is passed on to make.
set -euo pipefail

checkout=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
cache=${FRESH_MACHINE_CACHE:-/var/cache/kelvanto-fresh-machine}
logs=${FRESH_MACHINE_LOGS:-$checkout/build/fresh-machine}
suite=bookworm
tarball=$cache/$suite-minbase.tgz

[ "$(id -u)" -eq 0 ] || { echo "fresh-machine.sh: run it as root (it makes a system with debootstrap and chroot)" >&2; exit 2; }
command -v debootstrap > /dev/null || { echo "fresh-machine.sh: debootstrap is missing: apt-get install debootstrap" >&2; exit 2; }

# The host's Debian mirror, from its package sources (the one-line form or deb822).
host_mirror() {
  local file line
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    line=$(awk -v suite="$suite" '$1 == "deb" && $0 ~ " " suite " " { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' "$file")
    [ -n "$line" ] && { echo "$line"; return; }
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    line=$(awk -v suite="$suite" '
      /^[[:space:]]*$/ { if (uri != "" && suites ~ "(^| )" suite "( |$)") { print uri; exit } uri = ""; suites = "" }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { suites = $0; sub(/^Suites:[[:space:]]*/, "", suites) }
      END { if (uri != "" && suites ~ "(^| )" suite "( |$)") print uri }' "$file" | head -n 1)
    [ -n "$line" ] && { echo "$line"; return; }
  done
  return 1
}
mirror=$(host_mirror) || { echo "fresh-machine.sh: no $suite source in /etc/apt: debootstrap needs a mirror" >&2; exit 2; }

mkdir -p "$logs"
root=$(mktemp -d "${TMPDIR:-/tmp}/fresh-machine.XXXXXX")
chmod 755 "$root"  # the new system's /, which every user must be able to search

# The mount points below the folder, inner ones first.
mounts_below() { findmnt -rn -o TARGET | grep -F "$root/" | sort -r; }

step_pid=     # the step that runs, if any

# Ends a process and every process it started.
end_tree() {  # pid
  local pids=("$1") i=0
  while [ "$i" -lt ${#pids[@]} ]; do
    pids+=($(pgrep -P "${pids[i]}"))
    i=$((i + 1))
  done
  kill -KILL "${pids[@]}" 2> /dev/null
}

# The step that runs is ended, and every process whose root is the folder (a server a
# test left running); then everything mounted below the folder is unmounted (/proc,
# /sys, /dev, /dev/pts, /dev/shm and whatever a step mounted). The folder is removed
# only when nothing is mounted below it any longer, and never across a file system
# boundary.
cleanup() {
  local status=$? pid mount_point
  trap - EXIT INT TERM HUP
  set +e  # everything below is tried, whatever fails
  [ -z "$step_pid" ] || end_tree "$step_pid"
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/root" 2> /dev/null)" = "$root" ] && kill -KILL "${pid#/proc/}" 2> /dev/null
  done
  sleep 1  # for the ended processes to let go of the mounts
  for mount_point in $(mounts_below); do
    umount "$mount_point" 2> /dev/null || umount -l "$mount_point" 2> /dev/null || true
  done
  if [ -n "$(mounts_below)" ]; then
    echo "fresh-machine.sh: $root still has mounts; it is left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# Runs one step, its output into LOG, and prints one line: the result, the time, the
# command. A failed step shows the end of its log and ends the check.
step() {  # log-name description command...
  local name=$1 what=$2 start status seconds
  shift 2
  start=$(date +%s)
  # In the background, so that a signal to this script ends it at once (the shell runs
  # a trap only once the command in the foreground has ended).
  set +e
  (set -e; "$@") > "$logs/$name.log" 2>&1 < /dev/null &
  step_pid=$!
  wait "$step_pid"
  status=$?
  step_pid=
  set -e
  seconds=$(($(date +%s) - start))
  if [ "$status" -eq 0 ]; then
    printf 'ok      %4dm%02ds  %s\n' $((seconds / 60)) $((seconds % 60)) "$what"
  else
    printf 'FAILED  %4dm%02ds  %s (exit status %d; log: %s)\n' $((seconds / 60)) $((seconds % 60)) "$what" "$status" "$logs/$name.log"
    tail -n 40 "$logs/$name.log" | sed 's/^/    /'
    exit 1
  fi
}

base_system() {
  mkdir -p "$cache"
  if [ ! -s "$tarball" ]; then
    debootstrap --variant=minbase --make-tarball="$tarball.part" "$suite" "$root/base" "$mirror"
    mv "$tarball.part" "$tarball"
  fi
  debootstrap --variant=minbase --unpack-tarball="$tarball" "$suite" "$root" "$mirror"
}

# The host's package sources and client configuration, its certificate store (the
# certificates it adds of its own too, so that a later update of the store keeps them),
# and its name resolution.
host_configuration() {
  rm -rf "$root/etc/apt"
  cp -a /etc/apt "$root/etc/apt"
  local keyring
  for keyring in /usr/share/keyrings/*; do
    [ -e "$root$keyring" ] || cp -a "$keyring" "$root$keyring"
  done
  mkdir -p "$root/etc/ssl/certs" "$root/usr/local/share/ca-certificates"
  cp -rL /etc/ssl/certs/. "$root/etc/ssl/certs/"
  [ -d /usr/local/share/ca-certificates ] && cp -a /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  local file
  for file in /etc/npmrc /usr/etc/npmrc /etc/pip.conf /root/.npmrc /etc/resolv.conf /etc/hosts; do
    [ -f "$file" ] || continue
    mkdir -p "$root$(dirname "$file")"
    cp -L "$file" "$root$file"
  done
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
}

# A login's plain environment, with what the host's package clients are told through
# the environment (proxies, certificate files, client settings) passed on.
environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb)
for name in $(compgen -e); do
  case $name in
    http_proxy | https_proxy | no_proxy | HTTP_PROXY | HTTPS_PROXY | NO_PROXY | \
      SSL_CERT_FILE | SSL_CERT_DIR | NODE_EXTRA_CA_CERTS | REQUESTS_CA_BUNDLE | CURL_CA_BUNDLE | \
      GIT_SSL_CAINFO | PIP_* | npm_config_* | NPM_CONFIG_* | JOBS)
      environment+=("$name=${!name}") ;;
  esac
done
in_machine() {  # shell-command
  chroot "$root" /usr/bin/env -i "${environment[@]}" bash -c "$1"
}

# This checkout's HEAD (what is committed, nothing else) as the branch main of a bare
# repository in the new system, which the new system's git clones under /root.
clone() {
  git init -q --bare "$root/srv/kelvanto.git"
  git -C "$checkout" push -q "$root/srv/kelvanto.git" HEAD:refs/heads/main
  git -C "$root/srv/kelvanto.git" symbolic-ref HEAD refs/heads/main
  in_machine "cd /root && git clone -q /srv/kelvanto.git kelvanto"
}

# A run of the README's `make run` that converts the example: the output file is there
# and is the same as the first run's.
run_example() {
  in_machine "cd /root/kelvanto && printf 'survey.txt\nsurvey.dat\n' | make run" || return
  in_machine "cat /root/kelvanto/build/examples/survey.dat" > "$root/survey.dat.$1" || return
  [ -s "$root/survey.dat.$1" ] || { echo "no survey.dat after the run"; return 1; }
  [ "$1" = first ] || cmp "$root/survey.dat.first" "$root/survey.dat.$1"
}

echo "A clean Debian 12 in $root (logs in $logs):"
if [ -s "$tarball" ]; then
  step debootstrap "debootstrap --variant=minbase $suite (its packages from $tarball)" base_system
else
  step debootstrap "debootstrap --variant=minbase $suite (its packages kept in $tarball)" base_system
fi
step configuration "the host's package sources, client configuration and certificates" host_configuration
step install "apt-get install git make" in_machine "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git make"
step clone "git clone of HEAD ($(git -C "$checkout" rev-parse --short HEAD)) into /root/kelvanto" clone
step run-1 "printf 'survey.txt\\nsurvey.dat\\n' | make run" run_example first
step run-2 "printf 'survey.txt\\nsurvey.dat\\n' | make run (again)" run_example second
step test "make test CI=true < /dev/null" in_machine "cd /root/kelvanto && make test CI=true < /dev/null"
echo "Both commands work on the clean system."
