#!/bin/bash
# The check of far URLs against a local server: URLS distinct URLs (default 10000) on HOSTS host
# names (default 100), every answer held back LATENCY_MS (default 50). The host names reach the
# server on 127.0.0.1 through the resolve list; nothing leaves the machine. Prints the wall time
# against the floor the limits give (URLs x latency / connections) and the peak memory.
#   bench/external.sh [BUILD_DIR]     (BUILD_DIR default build/release, with webtrawl in it)
# Other checkers are not run here: none of those packaged could be installed quickly and pointed
# at the resolve list.
set -euo pipefail
build=${1:-build/release}
urls=${URLS:-10000}
hosts=${HOSTS:-100}
latency=${LATENCY_MS:-50}
connections=${CONNECTIONS:-64}
program=$(realpath "$build/webtrawl")
work=$(mktemp -d)
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT

# A server of asyncio: keep-alive, every answer after the latency, 200 to everything.
cat >"$work/server.py" <<'PY'
import asyncio, sys
latency = int(sys.argv[1]) / 1000
async def serve(reader, writer):
    try:
        while True:
            head = await reader.readuntil(b"\r\n\r\n")
            await asyncio.sleep(latency)
            body = b"" if head.startswith(b"HEAD") else b"<p>ok</p>"
            writer.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 9\r\n\r\n" + body)
            await writer.drain()
    except (asyncio.IncompleteReadError, ConnectionError):
        pass
    finally:
        writer.close()
async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", 0, backlog=1024)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await asyncio.sleep(600)  # stops by itself
asyncio.run(main())
PY
python3 "$work/server.py" "$latency" >"$work/port" &
server=$!
for _ in $(seq 100); do [[ -s $work/port ]] && break; sleep 0.05; done
port=$(cat "$work/port")

mkdir "$work/site"
python3 - "$work/site" "$urls" "$hosts" "$port" <<'PY'
import sys
site, urls, hosts, port = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
pages = 100
with open(f"{site}/index.htm", "w") as index:
    for p in range(pages):
        index.write(f'<a href="p{p}.htm">{p}</a>\n')
        with open(f"{site}/p{p}.htm", "w") as page:
            for u in range(p, urls, pages):
                page.write(f'<a href="http://h{u % hosts}.test:{port}/u{u}">x</a>\n')
PY
settings="resolved-only,no-cache,connections=$connections"
for h in $(seq 0 $((hosts - 1))); do settings+=",resolve=h$h.test:$port:127.0.0.1"; done

cd "$work/site"
/usr/bin/time -f "%e %M" -o "$work/time" "$program" /V0 "/X$settings" index.htm >"$work/report"
read -r wall rss <"$work/time"
floor=$(python3 -c "print(f'{$urls * $latency / 1000 / $connections:.2f}')")
echo "far URLs $urls on $hosts hosts, $latency ms each, $connections connections"
echo "wall ${wall} s, floor ${floor} s (ratio $(python3 -c "print(f'{$wall / $floor:.2f}')")), peak memory $((rss / 1024)) MiB"
echo "problem lines: $(wc -l <"$work/report")"
