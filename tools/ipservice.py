#!/usr/bin/env python3
"""Internet-IP service for Tessivar.

Answers GET /Brannoc/getip.php with "<br>Your IP: " + the caller's address +
"<br>", which is what Tessivar's "Internet IP" reads. Host it on a machine
outside your network and enter its address ("http://host:port") as endpoint 1
in the IP settings.

It listens on 127.0.0.1 unless told otherwise (--bind 0.0.0.0 to serve
others). With --log FILE it appends one JSON line per request with the path
and the query values it received ("email", "other"). Python 3 standard
library only.
"""

import argparse
import json
import os
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

SERVICE_PATH = "/Brannoc/getip.php"


class IpServiceHandler(BaseHTTPRequestHandler):
    server_version = "TessivarIpService/1.0"
    # HTTP/1.0 replies: one request per connection, the body ends with it.
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        target = urlsplit(self.path)
        if target.path != SERVICE_PATH:
            self.send_error(404)
            return
        self.server.record(self.path, parse_qs(target.query, keep_blank_values=True))
        body = ("<br>Your IP: %s<br>" % self.client_address[0]).encode("ascii")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=us-ascii")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)


class IpServiceServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, log_path=None, quiet=False):
        super().__init__(address, IpServiceHandler)
        self.log_path = log_path
        self.quiet = quiet
        self._log_lock = threading.Lock()

    def record(self, path, query):
        if not self.log_path:
            return
        entry = {"path": path}
        for key in ("email", "other"):
            if key in query:
                entry[key] = query[key][0]
        line = json.dumps(entry, ensure_ascii=False)
        with self._log_lock, open(self.log_path, "a", encoding="utf-8") as log:
            log.write(line + "\n")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bind", default="127.0.0.1",
                        help="address to listen on (default 127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080,
                        help="port to listen on; 0 picks a free one (default 8080)")
    parser.add_argument("--port-file",
                        help="write the port in use to this file once listening")
    parser.add_argument("--log", help="append the received query values to this file")
    parser.add_argument("--quiet", action="store_true", help="no access log on stderr")
    args = parser.parse_args(argv)

    server = IpServiceServer((args.bind, args.port), args.log, args.quiet)
    port = server.server_address[1]
    if args.port_file:
        # Written whole under a temporary name, so a reader never sees half a number.
        temporary = args.port_file + ".tmp"
        with open(temporary, "w", encoding="ascii") as out:
            out.write("%d\n" % port)
        os.replace(temporary, args.port_file)
    if not args.quiet:
        print("Serving %s on %s:%d" % (SERVICE_PATH, args.bind, port), file=sys.stderr)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
