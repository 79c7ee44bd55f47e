#!/usr/bin/env bash
# The service core knows nothing of the wire: no JSON, no codec, binding or socket framing
# of the remoting is linked into it. Those belong to the scenario reader and the socket
# service beside it.
set -euo pipefail
archive=${1:?the core library}
found=$(nm -C "$archive" | grep -E ' [TUWV] .*(Json::|uvo::remoting::(codec|bindings|wire)::|uvo::remoting::RemoteServer)' || true)
if [ -n "$found" ]; then
  echo "the service core uses the wire:" >&2
  echo "$found" | head -20 >&2
  exit 1
fi
echo "the service core links no wire code"
