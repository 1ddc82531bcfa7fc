#include "updater/FtpClient.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

#include <sys/stat.h>

#include "updater/UpdateError.h"

namespace lumora::updater {

struct FtpClient::Handle {
    CURL* curl = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* quote = nullptr;
};

namespace {

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

size_t appendToBuffer(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

// The file a download writes, and the reason its writing failed: discarding the file afterwards
// replaces the file's own error with its own.
struct DownloadTarget {
    explicit DownloadTarget(const QString& path)
        : file(path)
    {
    }

    QSaveFile file;
    QString writeError;
};

size_t writeToFile(char* data, size_t size, size_t count, void* target)
{
    auto* download = static_cast<DownloadTarget*>(target);
    const qint64 wanted = qint64(size * count);
    // A short write is tried again: only a write that takes nothing carries the system's reason
    // (no space left, file too large).
    for (qint64 written = 0; written < wanted;) {
        const qint64 step = download->file.write(data + written, wanted - written);
        if (step <= 0) {
            download->writeError = download->file.errorString();
            return 0;
        }
        written += step;
    }
    return size * count;
}

// Each folder name is percent-encoded on its own; a leading "/" becomes "%2F" so libcurl changes to
// the server's root first.
QByteArray encodePath(const QString& path, bool directory)
{
    QByteArray encoded;
    if (path.startsWith(QLatin1Char('/')))
        encoded = "%2F";
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    encoded += parts.join(QLatin1Char('/')).toLatin1();
    if (directory && !parts.isEmpty())
        encoded += '/';
    return encoded;
}

// The process's umask, read without changing it for longer than the two calls.
mode_t currentUmask()
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> guard(lock);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Qt's permission flags hold one hex digit per octal digit of the mode; the owner's digit is also
// the current user's. A new file takes the listed rights as far as the umask allows, never writable
// by anybody but its owner and never set-id (Qt's flags carry no set-id bits).
QFileDevice::Permissions permissionsOf(int listedMode)
{
    const int mode = listedMode & 0777 & ~int(currentUmask()) & ~022;
    const int owner = (mode >> 6) & 7;
    const int group = (mode >> 3) & 7;
    const int other = mode & 7;
    return QFileDevice::Permissions::fromInt((owner << 12) | (owner << 8) | (group << 4) | other);
}

QByteArray hostPart(const QString& host)
{
    return host.contains(QLatin1Char(':')) ? "[" + host.toUtf8() + "]" : host.toUtf8();
}

} // namespace

FtpClient::FtpClient(FtpAccount account)
    : m_account(std::move(account))
    , m_handle(new Handle)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_handle->curl = curl_easy_init();
    // Options, not facts: a server that does not know OPTS MLST still lists.
    m_handle->quote = curl_slist_append(nullptr, "*OPTS MLST type;size;modify;unix.mode;");
}

FtpClient::~FtpClient()
{
    if (m_handle->curl)
        curl_easy_cleanup(m_handle->curl);
    curl_slist_free_all(m_handle->quote);
    delete m_handle;
}

QString FtpClient::join(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void FtpClient::prepare(const QString& path, bool directory)
{
    if (!m_handle->curl)
        throw UpdateError(QStringLiteral("libcurl could not be initialised"));
    if (m_account.host.trimmed().isEmpty())
        throw UpdateError(QStringLiteral("AutoConfig.ini [Server] FtpServer is empty"));
    CURL* curl = m_handle->curl;
    // A reset keeps the open connection, so the next request reuses the login.
    curl_easy_reset(curl);
    const QByteArray url = "ftp://" + hostPart(m_account.host) + ":" + QByteArray::number(m_account.port) + "/"
        + encodePath(path, directory);
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    m_handle->errorBuffer[0] = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Without a user libcurl logs in as the anonymous one; an empty user would be sent as a bare USER.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_handle->errorBuffer);
    curl_easy_setopt(curl, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // A transfer that stalls for a minute is a lost connection, not a wait without end.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    // Requests without a body still deliver header lines; they are not for stdout.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
}

void FtpClient::perform(const QString& what)
{
    const CURLcode code = curl_easy_perform(m_handle->curl);
    if (code == CURLE_OK)
        return;
    QString reason = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(m_handle->errorBuffer).trimmed();
    if (!detail.isEmpty() && detail != reason)
        reason += QStringLiteral(" (") + detail + QLatin1Char(')');
    throw UpdateError(what + QStringLiteral(": ") + reason);
}

void FtpClient::changeTo(const QString& folder)
{
    prepare(folder, true);
    curl_easy_setopt(m_handle->curl, CURLOPT_NOBODY, 1L);
    perform(folder);
}

QByteArray FtpClient::listing(const QString& folder, const char* command)
{
    QByteArray reply;
    prepare(folder, true);
    curl_easy_setopt(m_handle->curl, CURLOPT_CUSTOMREQUEST, command);
    if (m_mlsd)
        curl_easy_setopt(m_handle->curl, CURLOPT_QUOTE, m_handle->quote);
    curl_easy_setopt(m_handle->curl, CURLOPT_WRITEFUNCTION, appendToBuffer);
    curl_easy_setopt(m_handle->curl, CURLOPT_WRITEDATA, &reply);
    perform(folder);
    return reply;
}

bool FtpClient::commandUnknown() const
{
    long code = 0;
    curl_easy_getinfo(m_handle->curl, CURLINFO_RESPONSE_CODE, &code);
    // Not understood, bad syntax, not implemented: the server lacks the command, not the folder.
    return code == 500 || code == 501 || code == 502 || code == 504;
}

bool FtpClient::leadsToFolder(const QString& path)
{
    try {
        changeTo(path);
        return true;
    } catch (const UpdateError&) {
        return false;
    }
}

QList<FtpEntry> FtpClient::list(const QString& folder, QStringList* unreadLines)
{
    QList<FtpEntry> entries;
    bool listed = false;
    if (m_mlsd) {
        try {
            entries = parseMlsd(listing(folder, "MLSD"), unreadLines);
            listed = true;
        } catch (const UpdateError&) {
            if (!commandUnknown())
                throw;
            m_mlsd = false;
        }
    }
    if (!listed) {
        if (m_listAll != ListAll::Refused) {
            try {
                QStringList unread;
                entries = parseList(listing(folder, "LIST -a"), &unread);
                // An empty answer may be that of a server that took "-a" for a path.
                if (m_listAll == ListAll::Untried && entries.isEmpty() && unread.isEmpty()) {
                    QList<FtpEntry> plain;
                    plainListing(folder, unreadLines, &plain);
                    if (!plain.isEmpty()) {
                        m_listAll = ListAll::Refused;
                        entries = plain;
                    }
                }
                if (m_listAll != ListAll::Refused) {
                    if (unreadLines)
                        *unreadLines << unread;
                    m_listAll = entries.isEmpty() ? m_listAll : ListAll::Honoured;
                    listed = true;
                }
            } catch (const UpdateError&) {
                if (m_listAll == ListAll::Honoured)
                    throw;
                // Refused, or taken for a path that does not exist: plain LIST tells which (its
                // own failure is the folder's).
                plainListing(folder, unreadLines, &entries);
                m_listAll = ListAll::Refused;
                listed = true;
            }
        }
        if (!listed)
            plainListing(folder, unreadLines, &entries);
    }
    for (FtpEntry& entry : entries) {
        if (!entry.isLink)
            continue;
        entry.isDirectory = leadsToFolder(join(folder, entry.name));
        // A file reached through a link takes the rights of the file it leads to, when the folder
        // lists that one.
        if (!entry.isDirectory && !entry.linkTarget.isEmpty() && !entry.linkTarget.contains(QLatin1Char('/'))) {
            for (const FtpEntry& other : std::as_const(entries)) {
                if (!other.isLink && !other.isDirectory && other.name == entry.linkTarget)
                    entry.unixMode = other.unixMode;
            }
        }
    }
    return entries;
}

void FtpClient::plainListing(const QString& folder, QStringList* unreadLines, QList<FtpEntry>* entries)
{
    const QByteArray reply = listing(folder, "LIST");
    bool ownEntries = false;
    *entries = parseList(reply, unreadLines, &ownEntries);
    // Without "." and "..", as ls shows a folder without -a, names starting with "." may be hidden
    // from the listing: a tree installed from it could lack files.
    if (!ownEntries && !entries->isEmpty())
        throw UpdateError(QStringLiteral("%1: the server refuses LIST -a and its LIST may hide files whose names start with '.'").arg(folder));
}

QDateTime FtpClient::modificationTime(const QString& file)
{
    prepare(file, false);
    curl_easy_setopt(m_handle->curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_handle->curl, CURLOPT_FILETIME, 1L);
    perform(file);
    curl_off_t seconds = -1;
    curl_easy_getinfo(m_handle->curl, CURLINFO_FILETIME_T, &seconds);
    if (seconds < 0)
        throw UpdateError(file + QStringLiteral(": the server gives no modification time"));
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

namespace {

int reportReceived(void* callback, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    return (*static_cast<const std::function<bool(qint64)>*>(callback))(qint64(received)) ? 0 : 1;
}

} // namespace

void FtpClient::download(const QString& file, const QString& localPath, int newFileMode, QDateTime* remoteTime,
                         const std::function<bool(qint64 received)>& received)
{
    DownloadTarget target(localPath);
    // Unbuffered: a buffered write that fails halfway loses the system's reason.
    if (!target.file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw UpdateError(localPath + QStringLiteral(": ") + target.file.errorString());
    if (!QFile::exists(localPath))
        target.file.setPermissions(permissionsOf(newFileMode >= 0 ? newFileMode : 0666));
    prepare(file, false);
    curl_easy_setopt(m_handle->curl, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(m_handle->curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(m_handle->curl, CURLOPT_WRITEDATA, &target);
    if (remoteTime)
        curl_easy_setopt(m_handle->curl, CURLOPT_FILETIME, 1L);
    if (received) {
        curl_easy_setopt(m_handle->curl, CURLOPT_XFERINFOFUNCTION, reportReceived);
        curl_easy_setopt(m_handle->curl, CURLOPT_XFERINFODATA, &received);
        curl_easy_setopt(m_handle->curl, CURLOPT_NOPROGRESS, 0L);
    }
    try {
        perform(file);
    } catch (const UpdateError&) {
        target.file.cancelWriting();
        if (!target.writeError.isEmpty())
            throw UpdateError(localPath + QStringLiteral(": ") + target.writeError);
        throw;
    }
    if (!target.file.commit())
        throw UpdateError(localPath + QStringLiteral(": ") + target.file.errorString());
    if (remoteTime) {
        curl_off_t seconds = -1;
        curl_easy_getinfo(m_handle->curl, CURLINFO_FILETIME_T, &seconds);
        *remoteTime = seconds < 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    }
}

QList<FtpEntry> parseMlsd(const QByteArray& reply, QStringList* unreadLines)
{
    QList<FtpEntry> entries;
    for (QByteArray line : reply.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Facts end at the first space; the name is everything after it, spaces included.
        const qsizetype space = line.indexOf(' ');
        if (space <= 0) {
            if (unreadLines)
                *unreadLines << QString::fromUtf8(line);
            continue;
        }
        FtpEntry entry;
        entry.name = QString::fromUtf8(line.mid(space + 1));
        QByteArray type;
        QByteArray rawType;
        for (const QByteArray& fact : line.left(space).split(';')) {
            const qsizetype equals = fact.indexOf('=');
            if (equals < 0)
                continue;
            const QByteArray key = fact.left(equals).toLower();
            const QByteArray value = fact.mid(equals + 1);
            if (key == "type") {
                type = value.toLower();
                rawType = value;
            } else if (key == "size") {
                bool ok = false;
                const qint64 size = value.toLongLong(&ok);
                if (ok)
                    entry.size = size;
            } else if (key == "unix.mode") {
                QByteArray digits = value.toLower();
                if (digits.startsWith("0o"))
                    digits = digits.mid(2);
                bool ok = false;
                const int mode = digits.toInt(&ok, 8);
                if (ok)
                    entry.unixMode = mode & 07777;
            }
        }
        if (type == "cdir" || type == "pdir")
            continue;
        entry.isDirectory = type == "dir";
        if (entry.isDirectory)
            entry.size = -1;
        // ProFTPD lists a link as itself ("OS.unix=symlink", or "OS.unix=slink:<target>") with the
        // link's own mode and size, which say nothing of what it leads to.
        entry.isLink = type.startsWith("os.unix=symlink") || type.startsWith("os.unix=slink");
        if (entry.isLink) {
            entry.unixMode = -1;
            entry.size = -1;
            if (type.startsWith("os.unix=slink:"))
                entry.linkTarget = QString::fromUtf8(rawType.mid(int(sizeof("os.unix=slink:")) - 1));
        }
        entries << entry;
    }
    return entries;
}

namespace {

// The mode column of a Unix listing ("rwxr-sr-t"): s and t stand for x with the special bit, S and
// T for the special bit alone.
int modeOf(const QString& columns)
{
    int mode = 0;
    for (int i = 0; i < 9; ++i) {
        const QChar c = columns.at(i);
        const int bit = 0400 >> i;
        if (c == QLatin1Char('r') || c == QLatin1Char('w') || c == QLatin1Char('x') || c == QLatin1Char('s') || c == QLatin1Char('t'))
            mode |= bit;
        if (c.toLower() == QLatin1Char('s'))
            mode |= i == 2 ? 04000 : 02000;
        else if (c.toLower() == QLatin1Char('t'))
            mode |= 01000;
    }
    return mode;
}

} // namespace

QList<FtpEntry> parseList(const QByteArray& reply, QStringList* unreadLines, bool* ownEntries)
{
    if (ownEntries)
        *ownEntries = false;
    // Type and mode, links, owner and group (either may be missing), size, the date (month and day,
    // day and month, each with time or year, or ISO date and time), then one blank and the name.
    static const QRegularExpression unixLine(QStringLiteral(
        R"(^([-dlbcps])([-rwxsStT]{9})[.+@]?\s+\d+\s+(?:\S+\s+){0,2}?(\d+)\s+)"
        R"((?:(?:\S+\s+\d{1,2}|\d{1,2}\.?\s+\S+)\s+(?:\d{1,2}:\d{2}|\d{4}))"
        R"(|\d{4}-\d{2}-\d{2}\s+\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:\s+[+-]\d{4})?))"
        R"(\s(.+)$)"));
    static const QRegularExpression dosLine(
        QStringLiteral(R"(^\d{1,2}-\d{1,2}-\d{2,4}\s+\d{1,2}:\d{2}(?:\s*[AP]M)?\s+(<DIR>|\d+)\s+(.+)$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression totalLine(QStringLiteral(R"(^total\s+\d+$)"));
    QList<FtpEntry> entries;
    for (QByteArray line : reply.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QString text = QString::fromUtf8(line);
        FtpEntry entry;
        if (const QRegularExpressionMatch m = unixLine.match(text); m.hasMatch()) {
            const QChar type = m.captured(1).at(0);
            entry.name = m.captured(4);
            entry.isDirectory = type == QLatin1Char('d');
            entry.isLink = type == QLatin1Char('l');
            if (entry.isLink) {
                // A link's own mode and size say nothing of what it leads to.
                const qsizetype arrow = entry.name.indexOf(QLatin1String(" -> "));
                if (arrow > 0) {
                    entry.linkTarget = entry.name.mid(arrow + 4);
                    entry.name.truncate(arrow);
                }
            } else {
                entry.unixMode = modeOf(m.captured(2));
                if (!entry.isDirectory)
                    entry.size = m.captured(3).toLongLong();
            }
        } else if (const QRegularExpressionMatch dos = dosLine.match(text); dos.hasMatch()) {
            entry.name = dos.captured(2);
            entry.isDirectory = dos.captured(1).compare(QLatin1String("<DIR>"), Qt::CaseInsensitive) == 0;
            if (!entry.isDirectory)
                entry.size = dos.captured(1).toLongLong();
        } else {
            if (unreadLines && !text.trimmed().isEmpty() && !totalLine.match(text).hasMatch())
                *unreadLines << text;
            continue;
        }
        if (entry.name == QLatin1String(".") || entry.name == QLatin1String("..")) {
            if (ownEntries)
                *ownEntries = true;
            continue;
        }
        entries << entry;
    }
    return entries;
}

} // namespace lumora::updater
