#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "platform/db/Connection.h"
#include "reports/templates/DocumentTemplates.h"

namespace lumora::reports {

// The default print templates of the document windows as this release ships them, for the build
// tools that write them: the layouts of a layouts file over the grid metadata of this release's
// seed rows (held in a scratch account database). Failures throw std::runtime_error.
class ShippedDocumentTemplates {
public:
    explicit ShippedDocumentTemplates(const QString& layoutsPath);

    const std::vector<DocumentPrintLayout>& layouts() const { return m_layouts; }
    // The layout of a document window's module; throws when there is none.
    const DocumentPrintLayout& layoutOf(const QString& moduleNo) const;
    // The template of a layout in a language (0 Chinese, 1 English), as stored.
    QByteArray templateBytes(const DocumentPrintLayout& layout, int language);
    // The scratch account database with this release's metadata.
    db::Connection& metadata() { return m_metadata; }

private:
    std::vector<DocumentPrintLayout> m_layouts;
    QTemporaryDir m_scratch;
    db::Connection m_metadata;
};

// Runs a build tool's work, printing what failed (prefixed with `subject`) on the error output:
// the process's exit code.
int RunBuildTool(const QString& subject, const std::function<void()>& work);

} // namespace lumora::reports
