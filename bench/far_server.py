#!/usr/bin/env python3
"""Far hosts on loopback addresses for bench/external.sh.

One asyncio server listens on each of 127.0.0.1 to 127.0.0.HOSTS, all on one port, and holds
every answer back LATENCY ms: 200 with a small HTML page for /uN, 404 for anything else (so
robots.txt allows everything). 127.0.0.(HOSTS+1) on the same port answers at once: it serves
the site folder (for checkers that read a site only over HTTP) and /__stats, which gives what
the far hosts were asked since the last /__stats as JSON and starts the count again.

Every address is bound explicitly, never the wildcard, and the process ends by itself after
LIFETIME seconds.
    far_server.py HOSTS LATENCY_MS SITE_DIR LIFETIME_S PORT_FILE
"""
import asyncio
import json
import os
import random
import re
import socket
import sys

hosts = int(sys.argv[1])
latency = int(sys.argv[2]) / 1000
site = os.path.realpath(sys.argv[3])
lifetime = float(sys.argv[4])
port_file = sys.argv[5]
if not 1 <= hosts <= 253:
    sys.exit("far_server.py: HOSTS must be 1 to 253")
control_address = f"127.0.0.{hosts + 1}"
url_path = re.compile(rb"^/u(\d+)$")

PAGE = b"<!DOCTYPE html><title>ok</title><p>ok</p>\n"


class Stats:
    def __init__(self):
        self.open = 0
        self.in_flight = 0
        self.reset()

    def reset(self):
        self.requests = 0
        self.methods = {}
        self.urls = set()  # (address, path) of every /uN asked
        self.wrong_host = 0  # /uN asked of another host than the one it is on
        self.other = 0  # robots.txt and anything else
        self.connections = 0
        self.max_open = self.open  # connections and requests still open go on being counted
        self.max_in_flight = self.in_flight

    def report(self):
        return {
            "requests": self.requests,
            "methods": self.methods,
            "distinct_urls": len(self.urls),
            "wrong_host": self.wrong_host,
            "other": self.other,
            "connections": self.connections,
            "max_open": self.max_open,
            "max_in_flight": self.max_in_flight,
        }


stats = Stats()


async def read_request(reader):
    """The request line and headers, or None at the end of the connection."""
    try:
        head = await reader.readuntil(b"\r\n\r\n")
    except (asyncio.IncompleteReadError, asyncio.LimitOverrunError, ConnectionError):
        return None
    lines = head.split(b"\r\n")
    parts = lines[0].split(b" ")
    if len(parts) != 3:
        return None
    method, target, version = parts
    headers = {}
    for line in lines[1:]:
        name, sep, value = line.partition(b":")
        if sep:
            headers[name.strip().lower()] = value.strip().lower()
    length = int(headers.get(b"content-length", b"0") or b"0")
    if length:
        await reader.readexactly(length)
    path = target
    if path.startswith(b"http://"):  # absolute form
        path = b"/" + path.split(b"/", 3)[3] if path.count(b"/") >= 3 else b"/"
    path = path.split(b"?", 1)[0].split(b"#", 1)[0]
    keep = version == b"HTTP/1.1" and headers.get(b"connection") != b"close"
    if version == b"HTTP/1.0" and headers.get(b"connection") == b"keep-alive":
        keep = True
    return method, path, keep


def answer(status, reason, body, method, keep, content_type=b"text/html"):
    head = [
        b"HTTP/1.1 %d %s" % (status, reason),
        b"Content-Type: " + content_type,
        b"Content-Length: %d" % len(body),
        b"Connection: " + (b"keep-alive" if keep else b"close"),
    ]
    out = b"\r\n".join(head) + b"\r\n\r\n"
    return out if method == b"HEAD" else out + body


async def serve_far(reader, writer):
    address = writer.get_extra_info("sockname")[0]
    host_number = int(address.rsplit(".", 1)[1])
    stats.connections += 1
    stats.open += 1
    stats.max_open = max(stats.max_open, stats.open)
    try:
        while True:
            request = await read_request(reader)
            if request is None:
                break
            method, path, keep = request
            stats.requests += 1
            name = method.decode("latin-1")
            stats.methods[name] = stats.methods.get(name, 0) + 1
            match = url_path.match(path)
            if match and (int(match.group(1)) % hosts) + 1 == host_number:
                stats.urls.add((address, path.decode()))
                status, reason, body = 200, b"OK", PAGE
            else:
                if match:
                    stats.wrong_host += 1
                else:
                    stats.other += 1
                status, reason, body = 404, b"Not Found", b"<p>not here</p>\n"
            stats.in_flight += 1
            stats.max_in_flight = max(stats.max_in_flight, stats.in_flight)
            try:
                await asyncio.sleep(latency)
            finally:
                stats.in_flight -= 1
            writer.write(answer(status, reason, body, method, keep))
            await writer.drain()
            if not keep:
                break
    except ConnectionError:
        pass
    finally:
        stats.open -= 1
        writer.close()


TYPES = {".html": b"text/html", ".htm": b"text/html"}


async def serve_control(reader, writer):
    try:
        while True:
            request = await read_request(reader)
            if request is None:
                break
            method, path, keep = request
            if path == b"/__stats":
                body = json.dumps(stats.report()).encode() + b"\n"
                stats.reset()
                writer.write(answer(200, b"OK", body, method, keep, b"application/json"))
            else:
                name = os.path.realpath(os.path.join(site, path.decode("latin-1").lstrip("/")))
                if os.path.isdir(name):
                    name = os.path.join(name, "index.html")
                if name.startswith(site + os.sep) and os.path.isfile(name):
                    with open(name, "rb") as f:
                        body = f.read()
                    kind = TYPES.get(os.path.splitext(name)[1], b"application/octet-stream")
                    writer.write(answer(200, b"OK", body, method, keep, kind))
                else:
                    writer.write(answer(404, b"Not Found", b"<p>not here</p>\n", method, keep))
            await writer.drain()
            if not keep:
                break
    except ConnectionError:
        pass
    finally:
        writer.close()


def listening_socket(address, port):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((address, port))
    s.listen(4096)
    s.setblocking(False)
    return s


def bind_all():
    """One port free on every address."""
    for _ in range(50):
        port = random.randint(20000, 60000)
        sockets = []
        try:
            for n in range(1, hosts + 2):
                sockets.append(listening_socket(f"127.0.0.{n}", port))
            return port, sockets
        except OSError:
            for s in sockets:
                s.close()
    sys.exit("far_server.py: no port free on every address")


async def main():
    port, sockets = bind_all()
    servers = []
    for s in sockets[:-1]:
        servers.append(await asyncio.start_server(serve_far, sock=s))
    servers.append(await asyncio.start_server(serve_control, sock=sockets[-1]))
    with open(port_file + ".tmp", "w") as f:
        f.write(f"{port}\n")
    os.rename(port_file + ".tmp", port_file)
    await asyncio.sleep(lifetime)


asyncio.run(main())
