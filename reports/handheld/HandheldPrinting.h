#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/report/DataSetReportSource.h"
#include "platform/report/ReportEngine.h"
#include "reports/handheld/PdaRequest.h"

namespace lumora::reports {

// Where the templates of the handheld print server are: the ones the operator designed in the
// home's PDAPrint folder, read first, else the shipped ones in the installed data folder's.
struct PdaTemplateFolders {
    QString home;
    QString installedData;

    // The file to print with.
    QString templatePath(const QString& fileName) const;
    // The file the designer saves.
    QString designPath(const QString& fileName) const;
};

// Reads the document a terminal asks for and prints it with its kind's template, or opens the
// designer on that template with the document's data. What happened goes to the log, line by line.
// Costs are shown as the rights of the operator who runs the server allow, on every terminal's
// print as in the window.
class HandheldPrinting {
public:
    // Prints a prepared report without dialog; false with the reason.
    using Printer = std::function<bool(const report::PreparedReport& report, QString* error)>;
    // Opens the designer on template bytes with data; `save` stores what the operator saves.
    using Designer = std::function<void(const QByteArray& bytes, const QString& name, const report::ReportInput& data,
                                        const std::function<bool(const QByteArray&)>& save)>;
    using Log = std::function<void(const QString& line)>;

    HandheldPrinting(db::Connection& connection, TSessionUser operatorUser, PdaTemplateFolders folders, Log log);
    ~HandheldPrinting();

    // The default printer, one copy of all pages.
    static bool PrintOnDefaultPrinter(const report::PreparedReport& report, QString* error);

    void setPrinter(Printer printer) { m_printer = std::move(printer); }
    void setDesigner(Designer designer) { m_designer = std::move(designer); }
    const report::ReportEngine& engine() const { return m_engine; }
    const PdaTemplateFolders& folders() const { return m_folders; }

    // The kind digit followed by the document number. Printing logs "已打印：" and the number, an
    // unknown kind or number and every failure their reason; an empty line does nothing.
    void HandlePdaRequest(const QString& line, bool design);
    // Prints (or designs) the open document with the kind's template in the session's language;
    // false with the reason.
    bool PrintPdaOrder(const PdaDocumentKind& kind, bool design, QString* error);
    // The lowest document number of the kind's table; empty when it has none.
    QString LowestOrderNo(const PdaDocumentKind& kind);

    data::DataSet dtsMain;
    data::DataSet dtsDetail;

private:
    void openDocument(const PdaDocumentKind& kind, const QString& orderNo);

    db::Connection& m_connection;
    TSessionUser m_operator;
    PdaTemplateFolders m_folders;
    Log m_log;
    report::ReportEngine m_engine;
    Printer m_printer;
    Designer m_designer;
};

} // namespace lumora::reports
