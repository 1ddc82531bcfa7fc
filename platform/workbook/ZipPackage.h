#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lumora::workbook {

// Read access to the parts of a zip package (an Open XML workbook). Built on minizip, the zip
// library the workbook writer already uses, so that one zip implementation serves the process.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    QStringList entryNames() const;
    bool contains(const QString& name) const;
    // The part's bytes, names matched without regard to case; false with a reason when the part is
    // missing, larger than maxSize or corrupt (a checksum or inflate error).
    bool read(const QString& name, QByteArray& bytes, QString& why, qint64 maxSize = 512LL * 1024 * 1024) const;

private:
    void* m_zip = nullptr;
};

} // namespace lumora::workbook
