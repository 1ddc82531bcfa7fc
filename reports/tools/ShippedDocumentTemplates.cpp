/*
 * Derives default templates from two sources: the layouts parsed from a file and the column
 * metadata of an account database created in a temporary folder. The constructor prepares both or
 * throws, so a finished object can answer at once. templateBytes then looks up the line columns on
 * each call and builds the template in the wanted language.
 */
#include "reports/tools/ShippedDocumentTemplates.h"

#include <QFile>

#include <cstdio>
#include <stdexcept>

#include "accountdb/AccountDatabase.h"

namespace lumora::reports {

namespace {

std::vector<DocumentPrintLayout> readLayouts(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return ParseDocumentPrintLayouts(QString::fromUtf8(file.readAll()));
}

} // namespace

// Members are initialised in their declared order: m_scratch must stand before m_metadata, whose
// path lies inside it. Destruction runs backwards, so the connection goes before its folder.
ShippedDocumentTemplates::ShippedDocumentTemplates(const QString& layoutsPath)
    : m_layouts(readLayouts(layoutsPath))
    , m_metadata(db::ConnectionParams::sqliteFile(m_scratch.filePath(QStringLiteral("metadata.db"))))
{
    QString error;
    // Without a valid folder the database is not opened, and `error` stays empty.
    if (!m_scratch.isValid() || !m_metadata.open(&error))
        throw std::runtime_error("cannot open a scratch database: " + error.toStdString());
    accountdb::CreateAccountDatabase(m_metadata);
}

const DocumentPrintLayout& ShippedDocumentTemplates::layoutOf(const QString& moduleNo) const
{
    // The first match wins, and the reference points into m_layouts, so it lives as long as this
    // object.
    for (const DocumentPrintLayout& layout : m_layouts)
        if (layout.moduleNo == moduleNo)
            return layout;
    throw std::runtime_error("no print layout for " + moduleNo.toStdString());
}

QByteArray ShippedDocumentTemplates::templateBytes(const DocumentPrintLayout& layout, int language)
{
    const auto columns = DocumentLineColumns(m_metadata, layout.lineDataNo, layout.sumFields);
    return DocumentDefaultTemplate(layout, columns, language).toBytes();
}

int RunBuildTool(const QString& subject, const std::function<void()>& work)
{
    try {
        // Only exceptions derived from std::exception are turned into exit code 1; others pass
        // through.
        work();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(subject), e.what());
        return 1;
    }
    return 0;
}

} // namespace lumora::reports
