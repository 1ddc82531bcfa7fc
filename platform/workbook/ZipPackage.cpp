/*
 * Opens a zip once in the constructor and serves entry lists, lookups and whole entries from that
 * one minizip handle. The handle has a current-entry position that the const methods move too:
 * read relies on contains to place it and then works on that entry, so calls on one object must
 * not interleave. A failed open leaves the handle null; the list is then empty and lookups fail.
 */
#include "platform/workbook/ZipPackage.h"

#include <QFile>

#include <unzip.h>

namespace lumora::workbook {

namespace {

constexpr int kCaseInsensitive = 2;

} // namespace

ZipPackage::ZipPackage(const QString& path)
{
    m_zip = unzOpen64(QFile::encodeName(path).constData());
}

ZipPackage::~ZipPackage()
{
    if (m_zip)
        unzClose(m_zip);
}

QStringList ZipPackage::entryNames() const
{
    QStringList names;
    if (!m_zip)
        return names;
    for (int rc = unzGoToFirstFile(m_zip); rc == UNZ_OK; rc = unzGoToNextFile(m_zip)) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names << QString::fromUtf8(name);
    }
    return names;
}

bool ZipPackage::contains(const QString& name) const
{
    return m_zip && unzLocateFile(m_zip, name.toUtf8().constData(), kCaseInsensitive) == UNZ_OK;
}

bool ZipPackage::read(const QString& name, QByteArray& bytes, QString& why, qint64 maxSize) const
{
    bytes.clear();
    if (!contains(name)) {
        why = QStringLiteral("missing part %1").arg(name);
        return false;
    }
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || qint64(info.uncompressed_size) > maxSize) {
        why = QStringLiteral("part %1 is too large or unreadable").arg(name);
        return false;
    }
    if (unzOpenCurrentFile(m_zip) != UNZ_OK) {
        why = QStringLiteral("cannot open part %1").arg(name);
        return false;
    }
    bytes.reserve(qsizetype(info.uncompressed_size));
    char buffer[65536];
    int got = 0;
    while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
        // got stays positive on this break, so data that outgrows maxSize despite the size check
        // above ends in the corrupt branch.
        if (bytes.size() + got > maxSize)
            break;
        bytes.append(buffer, got);
    }
    // Closing reports a checksum mismatch once the entry is read to its end, so its result counts
    // as much as got, which is negative on an inflate error.
    const int closed = unzCloseCurrentFile(m_zip);
    if (got != 0 || closed != UNZ_OK) {
        why = QStringLiteral("part %1 is corrupt").arg(name);
        bytes.clear();
        return false;
    }
    return true;
}

} // namespace lumora::workbook
