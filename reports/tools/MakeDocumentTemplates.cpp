/*
 * Builds the complete table in memory, first from the document layouts and then from the query
 * declarations, and writes it to the file at the end. Each layout and each query gives two rows,
 * language 0 before language 1. The work runs inside RunBuildTool, which turns an exception into
 * exit code 1, while a wrong number of arguments gives 2.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <stdexcept>

#include "framework/translation/Translate.h"
#include "reports/queries/QueryDeclaration.h"
#include "reports/tools/ShippedDocumentTemplates.h"

using namespace lumora;

// Writes the system default print templates of the document windows and of the declared query
// windows, in Chinese and in English, as rows of XTReport (<rows folder>/XTReport/documents.tsv,
// templates in base64) for the account sets shipped in Data.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <layouts file> <rows folder>\n", argv[0]);
        return 2;
    }
    const QString layoutsPath = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    return reports::RunBuildTool(layoutsPath, [&] {
        reports::ShippedDocumentTemplates templates(layoutsPath);
        // Fields are joined by tabs without escaping, so names must contain neither tabs nor line
        // breaks; base64 produces neither. The closing 1 of each row is IsDefault.
        QByteArray rows = "ReportName\tModuleNo\tReport\tIsDefault\n";
        for (const reports::DocumentPrintLayout& layout : templates.layouts())
            for (int language : {0, 1})
                rows += reports::DocumentTemplateName(layout, language).toUtf8() + '\t' + layout.moduleNo.toUtf8() + '\t'
                        + templates.templateBytes(layout, language).toBase64() + "\t1\n";
        for (const reports::QueryDeclaration& query : reports::QueryDeclarations()) {
            // The columns do not depend on the language and are fetched once for both rows. mid(1)
            // leaves out position 0 of sumFields.
            const auto columns = reports::DocumentLineColumns(templates.metadata(), query.dataNo, query.sumFields.mid(1));
            for (int language : {0, 1})
                rows += TranslatePhrase(query.caption, language).toUtf8() + '\t' + query.formName.toUtf8() + '\t'
                        + reports::QueryDefaultTemplate(columns, language).toBytes().toBase64() + "\t1\n";
        }
        // The result is not tested here: a folder that could not be made shows up as a failed open
        // below.
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("XTReport")));
        QFile out(QDir(folder).filePath(QStringLiteral("XTReport/documents.tsv")));
        // A write that takes fewer bytes than `rows` holds counts as a failure, just like a failed
        // open.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(rows) != rows.size())
            throw std::runtime_error("cannot write " + out.fileName().toStdString());
    });
}
