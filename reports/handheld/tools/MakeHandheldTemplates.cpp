#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>
#include <stdexcept>

#include "reports/handheld/PdaRequest.h"
#include "reports/tools/ShippedDocumentTemplates.h"

using namespace lumora;

// Writes the templates of the handheld print server, Chinese and English, into a folder: for
// each document kind a terminal may ask for, the default template of its document window.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <layouts file> <templates folder>\n", argv[0]);
        return 2;
    }
    const QString layoutsPath = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    return reports::RunBuildTool(layoutsPath, [&] {
        reports::ShippedDocumentTemplates templates(layoutsPath);
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create " + folder.toStdString());
        for (const reports::PdaDocumentKind& kind : reports::PdaDocumentKinds()) {
            const reports::DocumentPrintLayout& layout = templates.layoutOf(kind.moduleNo);
            for (int language : {0, 1}) {
                const QByteArray bytes = templates.templateBytes(layout, language);
                QSaveFile out(QDir(folder).filePath(kind.templateFile(language)));
                if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
                    throw std::runtime_error("cannot write " + out.fileName().toStdString());
            }
        }
    });
}
