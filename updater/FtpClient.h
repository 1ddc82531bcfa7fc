#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "updater/AutoConfig.h"

namespace lumora::updater {

// One entry of a remote folder listing.
struct FtpEntry {
    QString name;
    bool isDirectory = false;
    // Permission bits the server lists (unix.mode, or the mode column of a Unix LIST line), -1 when
    // it lists none. A link's own mode is never taken; a link to a file of the same folder takes
    // that file's (list()).
    int unixMode = -1;
    // A link (a LIST line of type l, or an MLSD entry of type OS.unix=symlink or OS.unix=slink):
    // whether it leads to a folder is not in the listing.
    bool isLink = false;
    // The size the server lists for a file; -1 for a folder, for a link (its listed size is the link's
    // own) and when the server lists none.
    qint64 size = -1;
    // What a link leads to, when the listing says (LIST's " -> target", MLSD's OS.unix=slink:target).
    QString linkTarget = {};
};

// A blocking FTP client on libcurl. Remote paths are written with "/" between folders; a path that
// starts with "/" is taken from the server's root, any other from the login folder. The connection is
// kept between calls and opened again when it was lost. Every failure raises UpdateError with the
// reason.
class FtpClient {
public:
    explicit FtpClient(FtpAccount account);
    ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // Logs in and changes to the folder.
    void changeTo(const QString& folder);
    // The entries of the folder, without the folder's own and parent entries: MLSD, or where the
    // server does not know MLSD (asked once per client) "LIST -a", so that a server whose LIST hides
    // names starting with "." shows them, or LIST where the server refuses the option or takes it for
    // a path. A listing by LIST alone is used only when it shows the folder's own entries, as one
    // that shows hidden names does; otherwise it may lack files and UpdateError says so. A link is a
    // folder when the server changes into it. Lines of the reply that name no entry go to
    // *unreadLines when asked for.
    QList<FtpEntry> list(const QString& folder, QStringList* unreadLines = nullptr);
    // The file's modification time (MDTM), in UTC.
    QDateTime modificationTime(const QString& file);
    // Copies the file in binary to localPath through a temporary file in the same folder that
    // replaces localPath only once the whole file has arrived: a broken transfer leaves the old file
    // whole, and the error names what broke it (the server's answer, the lost connection, the local
    // write). An existing file keeps its permissions; a new one takes newFileMode (-1: 0666) as far
    // as the umask allows, never writable by group or others and never set-id.
    // The server's time of the file goes to *remoteTime when asked for. `received` is told the bytes
    // that have arrived as they come; when it answers false the transfer breaks off (UpdateError).
    void download(const QString& file, const QString& localPath, int newFileMode = -1, QDateTime* remoteTime = nullptr,
                  const std::function<bool(qint64 received)>& received = {});

    static QString join(const QString& folder, const QString& name);

private:
    struct Handle;
    void prepare(const QString& path, bool directory);
    void perform(const QString& what);
    QByteArray listing(const QString& folder, const char* command);
    bool commandUnknown() const;
    bool leadsToFolder(const QString& path);

    // Whether the server takes "LIST -a" as ls does; asked once per client.
    enum class ListAll { Untried, Honoured, Refused };

    void plainListing(const QString& folder, QStringList* unreadLines, QList<FtpEntry>* entries);

    FtpAccount m_account;
    Handle* m_handle;
    bool m_mlsd = true;
    ListAll m_listAll = ListAll::Untried;
};

// Parses an MLSD reply; entries of type cdir and pdir are left out, and so are lines without facts,
// which go to *unreadLines when asked for.
QList<FtpEntry> parseMlsd(const QByteArray& reply, QStringList* unreadLines = nullptr);
// Parses a LIST reply in the Unix ("drwxr-xr-x 2 owner group 4096 Mar  5 08:09 name", the date also
// day first "05. Mar 08:09" or ISO "2024-03-05 08:09") or the DOS ("03-05-24  08:09AM  <DIR>  name")
// style, line by line. The entries "." and ".." are left out, and so are empty lines and the "total"
// line; any other line that names no entry goes to *unreadLines when asked for, and *ownEntries
// tells whether "." or ".." was listed. A link's name ends before " -> ".
QList<FtpEntry> parseList(const QByteArray& reply, QStringList* unreadLines = nullptr, bool* ownEntries = nullptr);

} // namespace lumora::updater
