#!/usr/bin/env python3
"""Attackers of the report server, for bench/report_server_load.sh:
--slow N   N clients that finish TLS and then send a request a byte a second,
           reconnecting when cut off;
--burst N  N requests with wrong passwords, as fast as they are answered.
Both from the loopback address given with --from. Only loopback is used."""
import argparse, base64, resource, select, socket, ssl, sys, threading, time

def context():
    c = ssl.create_default_context()
    c.check_hostname = False
    c.verify_mode = ssl.CERT_NONE
    return c

def connect(a, ctx):
    s = socket.create_connection((a.host, a.port), timeout=10, source_address=(a.source, 0))
    return ctx.wrap_socket(s, server_hostname="localhost")

def slow(a, stop):
    ctx = context()
    request = b"GET /ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2fuser.list HTTP/1.1\r\nHost: x\r\n\r\n"
    clients = []
    made = cut = 0
    while not stop.is_set():
        while len(clients) < a.slow and not stop.is_set():
            try:
                clients.append([connect(a, ctx), 0])
                made += 1
            except OSError:
                time.sleep(0.05)
                break
        for c in list(clients):
            try:
                c[0].send(request[c[1] % len(request):c[1] % len(request) + 1])
                c[1] += 1
            except OSError:
                cut += 1
                clients.remove(c)
                try: c[0].close()
                except OSError: pass
        time.sleep(1)
    print(f"slow clients: {made} connected, {cut} cut off by the server", file=sys.stderr)

def burst(a):
    ctx = context()
    auth = base64.b64encode(b"guesser:wrong").decode()
    statuses = {}
    for i in range(a.burst):
        try:
            s = connect(a, ctx)
            s.sendall((f"GET /ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2fuser.list HTTP/1.1\r\n"
                       f"Host: x\r\nAuthorization: Basic {auth}\r\nConnection: close\r\n\r\n").encode())
            head = s.recv(64)
            code = head[9:12].decode(errors="replace")
            statuses[code] = statuses.get(code, 0) + 1
            s.close()
        except OSError as e:
            statuses[type(e).__name__] = statuses.get(type(e).__name__, 0) + 1
    print(f"wrong passwords: {statuses}", file=sys.stderr)

def main():
    p = argparse.ArgumentParser()
    p.add_argument("--host", default="127.0.0.1")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--from", dest="source", default="127.0.0.2")
    p.add_argument("--slow", type=int, default=0)
    p.add_argument("--burst", type=int, default=0)
    p.add_argument("--seconds", type=float, default=20)
    a = p.parse_args()
    if not a.host.startswith("127.") or not a.source.startswith("127."):
        sys.exit("only the loopback range")
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, a.slow + 256)), hard))
    stop = threading.Event()
    t = threading.Thread(target=slow, args=(a, stop)) if a.slow else None
    if t: t.start()
    time.sleep(min(5, a.seconds / 4))
    if a.burst: burst(a)
    time.sleep(max(0, a.seconds - min(5, a.seconds / 4)))
    stop.set()
    if t: t.join()

main()
