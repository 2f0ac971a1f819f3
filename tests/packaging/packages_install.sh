#!/usr/bin/env bash
# Installs the packages packages_build.sh made in OUT as a system administrator would, with
# apt for their dependencies, and checks them in place: the game starts from its menu entry in
# a virtual X display and shows its title with the checkout hidden; the server starts from its
# unit's ExecStart line as the unit's user (without systemd: the line itself, with any free
# port), answers /healthz and stops on SIGTERM. Then both are purged and the machine is left as
# it was: no file of theirs, no package apt brought for them, no user of theirs. A run that was
# cut short is cleaned up by the next one. Needs root: skipped (77) otherwise, saying why.
# Usage: packages_install.sh SOURCE_DIR OUT
set -euo pipefail
src=$1 out=$(realpath "$2")
fail() { echo "FAILED: $*" >&2; exit 1; }
skip() { echo "skipped: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing packages needs root"
command -v apt-get >/dev/null || skip "no apt-get on this machine"
# What the test changed, so that a run cut short can be undone by the next.
state=/var/lib/valmore-package-test
packages=(valmore valmore-server)
installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -q 'install ok installed'; }

undo() {
    [ -d "$state" ] || return 0
    export DEBIAN_FRONTEND=noninteractive
    dpkg --purge "${packages[@]}" >/dev/null 2>&1 || true
    # The packages apt brought for them alone, which were not on the machine before.
    if [ -f "$state/before" ]; then
        dpkg-query -W -f='${Package}\n' | sort >"$state/after"
        mapfile -t brought < <(comm -13 "$state/before" "$state/after")
        if [ ${#brought[@]} -gt 0 ]; then
            apt-get purge -y -qq "${brought[@]}" >/dev/null || true
        fi
    fi
    if [ -f "$state/user-made" ]; then
        userdel valmore 2>/dev/null || true
        groupdel valmore 2>/dev/null || true
    fi
    rm -rf "$state"
}
undo
for p in "${packages[@]}"; do
    if installed "$p"; then skip "$p is installed on this machine; the test leaves it alone"; fi
done
mkdir -p "$state"
dpkg-query -W -f='${Package}\n' | sort >"$state/before"
getent passwd valmore >/dev/null || touch "$state/user-made"
trap undo EXIT

version=$(sed -n 's/^project(Valmore VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
arch=$(dpkg --print-architecture)
debs=("$out/valmore_${version}_$arch.deb" "$out/valmore-server_${version}_$arch.deb")
[ -f "${debs[0]}" ] && [ -f "${debs[1]}" ] || fail "no packages in $out (packages_build.sh makes them)"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "${debs[@]}" >"$out/apt.log" 2>&1 ||
    { cat "$out/apt.log"; fail "apt-get could not install the packages"; }
for p in "${packages[@]}"; do
    dpkg-query -L "$p" >"$out/$p.files"
done

# Every program is where the system finds it and tells its version.
for program in /usr/games/valmore /usr/games/valmore-shot /usr/games/valmore-sim \
    /usr/sbin/valmore-server /usr/bin/valmore-load; do
    said=$("$program" --version) || fail "$program --version failed"
    [[ "$said" == "$(basename "$program") $version"* ]] || fail "$program --version said: $said"
done

# The game from its menu entry, with the checkout and its builds out of sight.
desktop=$(grep -m1 '^/usr/share/applications/.*\.desktop$' "$out/valmore.files")
python3 "$src/tests/packaging/starts_from_menu.py" "$desktop" "$src" || {
    status=$?
    [ $status -eq 77 ] && echo "the game's start was skipped (no X server)" || fail "the game"
}

# The server as its unit starts it, as the unit's user, on any free port.
unit=/usr/lib/systemd/system/valmore-server.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
user=$(sed -n 's/^User=//p' "$unit")
getent passwd "$user" >/dev/null || fail "the package made no user $user"
[ "$(stat -c '%U %a' /var/lib/valmore)" = "$user 700" ] || fail "/var/lib/valmore: $(stat -c '%U %a' /var/lib/valmore)"
read -ra command <<<"${exec_start/--listen 127.0.0.1:8080/--listen 127.0.0.1:0}"
[ -x "${command[0]}" ] || fail "ExecStart names ${command[0]}, which is not installed"
log=$out/server.log
setpriv --reuid="$user" --regid="$user" --init-groups -- "${command[@]}" >"$log" 2>&1 &
server=$!
address=
for _ in $(seq 100); do
    address=$(sed -n 's|^valmore-server listening on \(http://[^/]*/\).*|\1|p' "$log")
    [ -n "$address" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$log"; fail "the server ended at its start"; }
    sleep 0.1
done
[ -n "$address" ] || { kill "$server"; cat "$log"; fail "the server never said where it listens"; }
health=$(curl -sS --max-time 10 "${address}healthz") || { kill "$server"; fail "no answer on /healthz"; }
[ "$health" = ok ] || { kill "$server"; fail "/healthz said: $health"; }
kill -TERM "$server"
status=0
timeout 10 tail --pid="$server" -f /dev/null || fail "the server was still running 10 s after SIGTERM"
wait "$server" || status=$?
[ $status -eq 0 ] || { cat "$log"; fail "the server ended with status $status on SIGTERM"; }
[ "$(stat -c '%U %a' /var/lib/valmore/valmore.db)" = "$user 600" ] ||
    fail "the database is $(stat -c '%U %a' /var/lib/valmore/valmore.db)"
echo "the server answered ok at $address as $user and stopped on SIGTERM"

# Purged, they leave none of their files or folders behind.
dpkg --purge "${packages[@]}" >"$out/purge.log" 2>&1 || { cat "$out/purge.log"; fail "dpkg --purge"; }
left=$(cat "$out"/valmore*.files | sort -u | while read -r f; do
    [ -e "$f" ] && [ ! -d "$f" ] && echo "$f"; done || true)
[ -z "$left" ] || fail "purged, the packages left: $left"
[ ! -e /var/lib/valmore ] || fail "purged, the server left /var/lib/valmore"
echo "installed, run and purged cleanly"
