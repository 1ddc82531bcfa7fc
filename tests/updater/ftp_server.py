"""A throwaway FTP server for the update program's tests.

Serves one folder to one account on 127.0.0.1, binds a free port and prints "PORT <n>" once it
listens. Faults, each for the files of the given name:
  --broken     the transfer sends its first block and then fails, as a transfer that breaks off does;
  --stop       the server ends itself halfway through the file's first block;
  --short      the transfer ends halfway through the first block as if the file were complete;
  --refuse     RETR answers "550";
  --unreadable LIST shows the entry as ls shows an entry it cannot read;
  --slow       the transfer sends the file in small blocks with a pause before each.
--no-size makes a server without SIZE, so that only the listing tells a file's size. --anonymous
lets the anonymous user in too. --no-mlsd makes a server that knows only LIST (MLSD and
MLST answer "500 not understood"); --list-style chooses how LIST writes its lines: unix ("Mar 05
08:09"), dos, iso ("2024-03-05 08:09") or day-first ("05. Mar 08:09"). --mlsd-links makes MLSD list
a link as a link with the link's own mode, as ProFTPD does, instead of as what it leads to.
--hide-dot makes LIST leave out names that start with "." unless asked with "LIST -a"; --list-option
chooses how LIST takes an option: as ls does (honour), refused with "501" (refuse), or as a path that
does not exist (path). --own-entries makes LIST show the folder's "." and ".." as "ls -la" does.
"""
import argparse
import errno
import os
import stat
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS, _filemode
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


class FaultyFile:
    def __init__(self, inner, fault):
        self._inner = inner
        self._fault = fault
        self._reads = 0

    def read(self, size):
        if self._fault == "slow":
            time.sleep(0.02)
            return self._inner.read(min(size, 16384))
        self._reads += 1
        if self._reads == 1:
            block = self._inner.read(size)
            return block if self._fault == "broken" else block[: len(block) // 2]
        if self._fault == "broken":
            raise OSError(errno.EIO, "simulated read failure")
        if self._fault == "stop":
            # The half block went out on the previous round; the server goes as a killed one does.
            os._exit(1)
        return b""

    def __getattr__(self, name):
        return getattr(self._inner, name)


def unix_line(st, name, when, target=None):
    line = "%s %3d owner group %10d %s %s" % (_filemode(st.st_mode), st.st_nlink or 1, st.st_size, when, name)
    if target is not None:
        line += " -> " + target
    return line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    for fault in ("broken", "stop", "short", "refuse", "unreadable", "slow"):
        parser.add_argument("--" + fault, action="append", default=[])
    parser.add_argument("--no-size", action="store_true")
    parser.add_argument("--anonymous", action="store_true")
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--list-style", choices=("unix", "dos", "iso", "day-first"), default="unix")
    parser.add_argument("--mlsd-links", action="store_true")
    parser.add_argument("--hide-dot", action="store_true")
    parser.add_argument("--list-option", choices=("honour", "refuse", "path"), default="honour")
    parser.add_argument("--own-entries", action="store_true")
    args = parser.parse_args()
    faults = {}
    for fault in ("broken", "stop", "short", "slow"):
        for name in getattr(args, fault):
            faults[name] = fault

    class FaultyFS(AbstractedFS):
        def listdir(self, path):
            names = super().listdir(path)
            listing = getattr(self.cmd_channel, "_listing", None)
            if listing is None:
                return names
            if args.hide_dot and not listing["all"]:
                names = [n for n in names if not n.startswith(".")]
            if args.own_entries:
                names = [".", ".."] + names
            return names

        def open(self, filename, mode):
            name = os.path.basename(filename)
            if "r" in mode and name in args.refuse:
                raise PermissionError(errno.EACCES, "Permission denied")
            f = super().open(filename, mode)
            if "r" in mode and name in faults:
                return FaultyFile(f, faults[name])
            return f

        def format_list(self, basedir, listing, ignore_err=True):
            if args.list_style == "unix" and not args.unreadable:
                yield from super().format_list(basedir, listing, ignore_err)
                return
            for name in listing:
                path = os.path.join(basedir, name)
                # A DOS line cannot show a link: it shows what the link leads to.
                st = os.stat(path) if args.list_style == "dos" else os.lstat(path)
                t = time.gmtime(st.st_mtime)
                if name in args.unreadable:
                    line = "-????????? ? ?     ?            ?            ? %s" % name
                elif args.list_style == "dos":
                    when = time.strftime("%m-%d-%y  %I:%M%p", t)
                    size = "<DIR>         " if stat.S_ISDIR(st.st_mode) else "%14d" % st.st_size
                    line = "%s       %s %s" % (when, size, name)
                else:
                    if args.list_style == "iso":
                        when = time.strftime("%Y-%m-%d %H:%M", t)
                    elif args.list_style == "day-first":
                        when = "%02d. %s %s" % (t.tm_mday, MONTHS[t.tm_mon - 1], time.strftime("%H:%M", t))
                    else:
                        when = "%s %2d %s" % (MONTHS[t.tm_mon - 1], t.tm_mday, time.strftime("%H:%M", t))
                    target = os.readlink(path) if stat.S_ISLNK(st.st_mode) else None
                    line = unix_line(st, name, when, target)
                yield (line + "\r\n").encode("utf8")

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            for name in listing:
                path = os.path.join(basedir, name)
                if args.mlsd_links and os.path.islink(path):
                    st = os.lstat(path)
                    modify = time.strftime("%Y%m%d%H%M%S", time.gmtime(st.st_mtime))
                    yield ("modify=%s;size=%d;type=OS.unix=symlink;unix.mode=0777; %s\r\n" % (modify, st.st_size, name)).encode("utf8")
                else:
                    yield from super().format_mlsx(basedir, [name], perms, facts, ignore_err)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elr")
    if args.anonymous:
        authorizer.add_anonymous(args.root)
    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            self._listing = None
            if cmd == "LIST":
                option = arg.startswith("-")
                if option and args.list_option == "refuse":
                    self.respond("501 Option not supported.")
                    return
                if option and args.list_option == "path":
                    self.respond("550 %s: No such file or directory." % arg)
                    return
                self._listing = {"all": option and "a" in arg}
            return super().pre_process_command(line, cmd, arg)

    handler = Handler
    handler.authorizer = authorizer
    handler.abstracted_fs = FaultyFS
    # Files go through FaultyFS.open only when sendfile() is off.
    handler.use_sendfile = False
    unknown = (("MLSD", "MLST") if args.no_mlsd else ()) + (("SIZE",) if args.no_size else ())
    handler.proto_cmds = {cmd: entry for cmd, entry in FTPHandler.proto_cmds.items() if cmd not in unknown}
    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
