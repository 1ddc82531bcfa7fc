#pragma once

#include <QString>

#include "platform/db/Connection.h"

class QLabel;

namespace lumora {

namespace data {
class Field;
}

// The local copy of the pictures of one account set: <folder>/<DBName>/<table>/<key>.jpg, and in
// ConfigServer.ini [DownLogNo] the highest DownLogNo saved, per account set and table.
struct PictureCache {
    QString folder;   // the writable picture folder (RuntimePaths::pictureCacheFolder)
    QString iniPath;  // ConfigServer.ini
    QString dbName;   // the account set in use

    QString tableFolder(const QString& table) const;
    QString markKey(const QString& table) const;
};

// Saves the pictures (column Picture) of a table's rows as files named by the row's key values
// joined by "_"; a row without a picture loses its file. Mode 1 fetches only the rows whose
// DownLogNo is above the stored mark, any other mode every row. The mark advances only when every
// file was written; errors propagate.
void DownloadPictures(db::Connection& connection, const PictureCache& cache, const QString& table, int mode);
void DownloadTablePictures(db::Connection& connection, const PictureCache& cache, const QString& table);
// Clears the picture, brings the goods pictures up to date and shows the goods item's picture;
// false when it has none.
bool ShowGoodsPicture(db::Connection& connection, const PictureCache& cache, QLabel* picture, const QString& goodsNo);
// Stores the picture a control shows into a blob field as JPEG (its row is put into edit state);
// a control without a picture sets the field to Null.
void LoadJpegFromField(const QLabel* picture, data::Field& field);

} // namespace lumora
