#!/usr/bin/env bash
# A print server of the tests' own, so that what they print never depends on
# the machine's printers: a cupsd with its configuration, spool and logs in
# DIR, listening only on DIR/cups.sock, with one queue "TavrixTest" that
# writes each job, as PDF, to DIR/out/printout.
#
#   private_cupsd.sh start DIR default|nodefault   starts it (and the queue)
#   private_cupsd.sh stop DIR                      stops it
#
# "default" makes the queue the server's default destination, as on most
# desktops; "nodefault" leaves the server without one. Point programs at it
# with CUPS_SERVER=DIR/cups.sock. Needs cups-daemon, cups-client and
# cups-filters (scripts/install_deps.sh).
set -euo pipefail

usage() {
  echo "usage: $0 start DIR default|nodefault | stop DIR" >&2
  exit 2
}
[ $# -ge 2 ] || usage
action=$1
dir=$(realpath -m "$2")
socket="$dir/cups.sock"
queue=TavrixTest

stop() {
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid
  pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/cupsd.pid"
}

case $action in
stop)
  stop
  exit 0
  ;;
start)
  [ $# -eq 3 ] || usage
  mode=$3
  [ "$mode" = default ] || [ "$mode" = nodefault ] || usage
  ;;
*) usage ;;
esac

for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || {
    echo "$tool is missing (scripts/install_deps.sh installs it)" >&2
    exit 1
  }
done
export PATH="$PATH:/usr/sbin"
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -f "$ppd" ] || { echo "$ppd is missing (package cups-filters)" >&2; exit 1; }

# A server left over from an earlier run in the same folder goes first.
stop
rm -rf "$dir"
mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,out}
# The filters run as an unprivileged user when the server runs as root; it
# must be able to reach the spool and write the output.
chmod 755 "$dir" "$dir/out"
chmod 1777 "$dir/spool/tmp" "$dir/out"
user=$(id -un)
group=$(id -gn)
[ "$(id -u)" -ne 0 ] || { user=lp; group=lp; }

cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
User $user
Group $group
SystemGroup $(id -gn)
FileDevice Yes
Sandboxing Relaxed
CONF
cat >"$dir/etc/cupsd.conf" <<CONF
Listen $socket
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
LogLevel warn
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"
for _ in $(seq 100); do
  lpstat -h "$socket" -r 2>/dev/null | grep -q 'is running' && break
  kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || { cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null; exit 1; }
  sleep 0.1
done
lpstat -h "$socket" -r | grep -q 'is running' || { echo "the print server did not start" >&2; exit 1; }

lpadmin -h "$socket" -p "$queue" -E -v "file://$dir/out/printout" -P "$ppd" 2>"$dir/log/lpadmin.err" ||
  { cat "$dir/log/lpadmin.err" >&2; exit 1; }
[ "$mode" = nodefault ] || lpadmin -h "$socket" -d "$queue"
echo "print server at $socket, queue $queue ($mode)"
