"""A throwaway FTP server for the update program's tests.

Serves one folder to one account on 127.0.0.1, binds a free port and prints "PORT <n>" once it
listens. Files named with --broken send their first block and then fail, as a transfer that
breaks off halfway does. --no-mlsd makes a server that knows only LIST (MLSD and MLST answer "500
not understood"); --dos-list makes LIST answer in the DOS style instead of the Unix one.
"""
import argparse
import errno
import os
import stat
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class BreakingFile:
    def __init__(self, inner):
        self._inner = inner
        self._sent = False

    def read(self, size):
        if self._sent:
            raise OSError(errno.EIO, "simulated read failure")
        self._sent = True
        return self._inner.read(size)

    def __getattr__(self, name):
        return getattr(self._inner, name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--broken", action="append", default=[])
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--dos-list", action="store_true")
    args = parser.parse_args()
    broken = set(args.broken)

    class BreakingFS(AbstractedFS):
        def open(self, filename, mode):
            f = super().open(filename, mode)
            if "r" in mode and os.path.basename(filename) in broken:
                return BreakingFile(f)
            return f

        def format_list(self, basedir, listing, ignore_err=True):
            if not args.dos_list:
                yield from super().format_list(basedir, listing, ignore_err)
                return
            for name in listing:
                st = self.stat(os.path.join(basedir, name))
                when = time.strftime("%m-%d-%y  %I:%M%p", time.gmtime(st.st_mtime))
                size = "<DIR>         " if stat.S_ISDIR(st.st_mode) else "%14d" % st.st_size
                yield ("%s       %s %s\r\n" % (when, size, name)).encode("utf8")

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.abstracted_fs = BreakingFS
    # Files go through BreakingFS.open only when sendfile() is off.
    handler.use_sendfile = False
    if args.no_mlsd:
        handler.proto_cmds = {cmd: entry for cmd, entry in FTPHandler.proto_cmds.items() if cmd not in ("MLSD", "MLST")}
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
