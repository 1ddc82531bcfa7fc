/*
 * Keeps a folder of .jpg files in step with the picture columns of database tables.
 * DownloadPictures reads the stored mark, fetches rows, writes or removes one file per row and
 * saves the new mark at the end. ShowGoodsPicture runs it first and then loads the picture from
 * disk, so both must build file names alike. LoadJpegFromField works without the folder and takes
 * a picture from a control into a dataset field.
 */
#include "framework/settings/Pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QSqlError>
#include <QSqlRecord>

#include "framework/dbhelpers/DbHelpers.h"
#include "platform/dataset/Field.h"
#include "platform/ini/IniFile.h"

namespace lumora {

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw db::DbException(db::DbErrorKind::Other, QSqlError(text, {}, QSqlError::StatementError), QString());
}

// Key values come from the database: anything that could leave the folder is replaced.
QString safeFilePart(const QString& value)
{
    QString out = value;
    for (QChar& c : out) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char('_');
    }
    // These two names contain none of the characters replaced above, yet they denote folders, so
    // they need a test of their own.
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out = QStringLiteral("_");
    return out;
}

} // namespace

QString PictureCache::tableFolder(const QString& table) const
{
    // The account set's name is part of the folder, as it is of the mark key, so equal table names
    // in two account sets share neither files nor marks.
    return QDir(folder).filePath(dbName + QLatin1Char('/') + table);
}

QString PictureCache::markKey(const QString& table) const
{
    return dbName + QLatin1Char('.') + table;
}

void DownloadPictures(db::Connection& connection, const PictureCache& cache, const QString& table, int mode)
{
    // The name goes into the SQL text, where it cannot be bound, and into the folder path, so it
    // is checked before either use.
    if (!db::Dialect::isSafeIdentifier(table))
        fail(QStringLiteral("invalid table name: %1").arg(table));
    const QString folder = cache.tableFolder(table);
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot create %1").arg(folder));
    IniFile ini(cache.iniPath);
    bool ok = false;
    qint64 mark = ini.readString(QStringLiteral("DownLogNo"), cache.markKey(table)).toLongLong(&ok);
    // Without a readable mark, mode 1 starts from 0 and fetches rows with a DownLogNo of 1 or
    // more; rows where it is Null or 0 are fetched only by the other modes.
    if (!ok)
        mark = 0;

    const QString keyText = table.compare(QLatin1String("JBGoodsPhoto"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("GoodsNo,ColorNo")
        : GetPrimaryKeyColumns(connection, table);
    const QStringList keys = keyText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (keys.isEmpty())
        return;

    QSqlQuery query = mode == 1
        ? connection.exec(QStringLiteral("SELECT * FROM %1 WHERE COALESCE(DownLogNo,0) > ?").arg(table), {mark})
        : connection.exec(QStringLiteral("SELECT * FROM %1").arg(table));
    const QSqlRecord record = query.record();
    const int pictureIndex = record.indexOf(QStringLiteral("Picture"));
    const int logIndex = record.indexOf(QStringLiteral("DownLogNo"));
    // Resolved before the loop, so a missing key column ends the run before a file is changed.
    QList<int> keyIndexes;
    for (const QString& key : keys) {
        const int index = record.indexOf(key.trimmed());
        if (index < 0)
            fail(QStringLiteral("%1 has no column %2").arg(table, key));
        keyIndexes << index;
    }
    while (query.next()) {
        // The rows come in no set order, so the maximum is kept: from mark 4, rows 7, 5 and 9 give
        // 9.
        if (logIndex >= 0)
            mark = qMax(mark, query.value(logIndex).toLongLong());
        QStringList parts;
        for (int index : keyIndexes)
            parts << safeFilePart(query.value(index).toString());
        // For goods G7 and colour 02 the name is G7_02.jpg.
        const QString path = QDir(folder).filePath(parts.join(QLatin1Char('_')) + QStringLiteral(".jpg"));
        const QByteArray picture = pictureIndex >= 0 ? query.value(pictureIndex).toByteArray() : QByteArray();
        if (picture.isEmpty()) {
            QFile::remove(path);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(picture) != picture.size())
            fail(QStringLiteral("cannot write %1").arg(path));
    }
    // Must stay last: if a file fails, the exception leaves the old mark in place and the next run
    // fetches the same rows again.
    if (!ini.writeString(QStringLiteral("DownLogNo"), cache.markKey(table), QString::number(mark)))
        fail(QStringLiteral("cannot write %1").arg(cache.iniPath));
}

void DownloadTablePictures(db::Connection& connection, const PictureCache& cache, const QString& table)
{
    DownloadPictures(connection, cache, table, 1);
}

bool ShowGoodsPicture(db::Connection& connection, const PictureCache& cache, QLabel* picture, const QString& goodsNo)
{
    // Cleared first, so that the previous item's picture does not remain if the download throws or
    // no file exists.
    picture->clear();
    DownloadTablePictures(connection, cache, QStringLiteral("JBGoodsPicture"));
    const QString path = QDir(cache.tableFolder(QStringLiteral("JBGoodsPicture"))).filePath(safeFilePart(goodsNo) + QStringLiteral(".jpg"));
    if (!QFile::exists(path))
        return false;
    picture->setPixmap(QPixmap(path));
    return true;
}

void LoadJpegFromField(const QLabel* picture, data::Field& field)
{
    const QPixmap shown = picture->pixmap();
    if (shown.isNull()) {
        field.clear();
        return;
    }
    // The data goes from the control to the field. It is encoded in memory first, so a failed
    // conversion leaves the field's value untouched.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!shown.save(&buffer, "JPG"))
        throw data::DataSetError(QStringLiteral("the picture could not be stored as JPEG"));
    field.setValue(jpeg);
}

} // namespace lumora
