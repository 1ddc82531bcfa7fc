#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

#include "accountdb/AccountDatabase.h"
#include "framework/translation/Translate.h"
#include "reports/queries/QueryDeclaration.h"
#include "reports/templates/DocumentTemplates.h"

using namespace lumora;

// Writes the system default print templates of the document windows and of the declared query
// windows, in Chinese and in English, as rows of XTReport (<rows folder>/XTReport/documents.tsv, templates in base64) for the account
// sets shipped in Data. The line columns come from the grid metadata of this release's seed rows.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <layouts file> <rows folder>\n", argv[0]);
        return 2;
    }
    const QString layoutsPath = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    try {
        QFile layoutsFile(layoutsPath);
        if (!layoutsFile.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + layoutsPath.toStdString());
        const std::vector<reports::DocumentPrintLayout> layouts =
            reports::ParseDocumentPrintLayouts(QString::fromUtf8(layoutsFile.readAll()));

        QTemporaryDir scratch;
        db::Connection connection(db::ConnectionParams::sqliteFile(scratch.filePath(QStringLiteral("metadata.db"))));
        QString error;
        if (!scratch.isValid() || !connection.open(&error))
            throw std::runtime_error("cannot open a scratch database: " + error.toStdString());
        accountdb::CreateAccountDatabase(connection);

        QByteArray rows = "ReportName\tModuleNo\tReport\tIsDefault\n";
        for (const reports::DocumentPrintLayout& layout : layouts) {
            const auto columns = reports::DocumentLineColumns(connection, layout.lineDataNo, layout.sumFields);
            for (int language : {0, 1}) {
                const QByteArray bytes = reports::DocumentDefaultTemplate(layout, columns, language).toBytes();
                rows += reports::DocumentTemplateName(layout, language).toUtf8() + '\t' + layout.moduleNo.toUtf8() + '\t'
                        + bytes.toBase64() + "\t1\n";
            }
        }
        for (const reports::QueryDeclaration& query : reports::QueryDeclarations()) {
            const auto columns = reports::DocumentLineColumns(connection, query.dataNo, query.sumFields.mid(1));
            for (int language : {0, 1}) {
                const QByteArray bytes = reports::QueryDefaultTemplate(columns, language).toBytes();
                const QString name = TranslatePhrase(query.caption, language);
                rows += name.toUtf8() + '\t' + query.formName.toUtf8() + '\t' + bytes.toBase64() + "\t1\n";
            }
        }
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("XTReport")));
        QFile out(QDir(folder).filePath(QStringLiteral("XTReport/documents.tsv")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(rows) != rows.size())
            throw std::runtime_error("cannot write " + out.fileName().toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(layoutsPath), e.what());
        return 1;
    }
    return 0;
}
