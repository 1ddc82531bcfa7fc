#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <exception>

#include "accountdb/AccountDatabase.h"
#include "reports/handheld/PdaRequest.h"
#include "reports/templates/DocumentTemplates.h"

using namespace lumora;

// Writes the templates of the handheld print server, Chinese and English, into a folder: for
// each document kind a terminal may ask for, the default template of its document window, whose
// line columns come from the grid metadata of this release's seed rows.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <layouts file> <templates folder>\n", argv[0]);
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

        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
        for (const reports::PdaDocumentKind& kind : reports::PdaDocumentKinds()) {
            const auto layout = std::find_if(layouts.begin(), layouts.end(),
                                             [&kind](const reports::DocumentPrintLayout& l) { return l.moduleNo == kind.moduleNo; });
            if (layout == layouts.end())
                throw std::runtime_error("no print layout for " + kind.moduleNo.toStdString());
            const auto columns = reports::DocumentLineColumns(connection, layout->lineDataNo, layout->sumFields);
            for (int language : {0, 1}) {
                const QByteArray bytes = reports::DocumentDefaultTemplate(*layout, columns, language).toBytes();
                QSaveFile out(QDir(folder).filePath(kind.templateFile(language)));
                if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                    throw std::runtime_error("cannot write " + out.fileName().toStdString());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(layoutsPath), e.what());
        return 1;
    }
    return 0;
}
