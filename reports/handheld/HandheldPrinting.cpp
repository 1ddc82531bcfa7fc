/*
 * Turns one line sent by a handheld terminal into a printed document, or opens that document's
 * template for design. HandlePdaRequest splits the line into a kind and a number, openDocument
 * fills the shared header and line datasets, and PrintPdaOrder feeds them to the template and the
 * printer. The datasets are members that PrintPdaOrder reads as they stand, so openDocument has to
 * succeed first. Failures reach the log as text, by exception from openDocument and through the
 * error string from PrintPdaOrder.
 */
#include "reports/handheld/HandheldPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>

#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/report/ReportPainter.h"
#include "reports/templates/SystemReportFunctions.h"

namespace lumora::reports {

namespace {

const QString kFolder = QStringLiteral("PDAPrint");

QString reasonOf(const char* caption, const QString& detail) { return Translate(caption) + Translate("：") + detail; }

} // namespace

// A template saved under home wins over the installed one of the same name. The installed path is
// returned unchecked, so a missing file shows only when PrintPdaOrder opens it.
QString PdaTemplateFolders::templatePath(const QString& fileName) const
{
    const QString designed = designPath(fileName);
    // An empty home would make QDir stand for the current directory, and a file lying there by
    // chance would be taken for a designed template.
    if (!home.isEmpty() && QFileInfo::exists(designed))
        return designed;
    return QDir(installedData).filePath(kFolder + QLatin1Char('/') + fileName);
}

QString PdaTemplateFolders::designPath(const QString& fileName) const
{
    return QDir(home).filePath(kFolder + QLatin1Char('/') + fileName);
}

HandheldPrinting::HandheldPrinting(db::Connection& connection, TSessionUser operatorUser, PdaTemplateFolders folders, Log log)
    : m_connection(connection)
    , m_operator(std::move(operatorUser))
    , m_folders(std::move(folders))
    , m_log(std::move(log))
    , m_engine(SystemReportFunctions())
    , m_printer(&HandheldPrinting::PrintOnDefaultPrinter)
{
}

HandheldPrinting::~HandheldPrinting() = default;

bool HandheldPrinting::PrintOnDefaultPrinter(const report::PreparedReport& report, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    return report::printReport(report, printer, error);
}

void HandheldPrinting::HandlePdaRequest(const QString& line, bool design)
{
    if (line.isEmpty())
        return;
    // The first character selects the kind and the rest is the number: a kind character followed
    // by " 1001 " gives "1001".
    const PdaDocumentKind* kind = FindPdaDocumentKind(line.at(0));
    if (!kind) {
        m_log(reasonOf("未知的单据类型", line.left(1)));
        return;
    }
    const QString orderNo = line.mid(1).trimmed();
    try {
        openDocument(*kind, orderNo);
    } catch (const db::DbException& e) {
        m_log(e.errorText());
        return;
    } catch (const std::exception& e) {
        m_log(QString::fromUtf8(e.what()));
        return;
    }
    // A number that names no document prints nothing: the terminal's operator reads the log.
    if (!design && dtsMain.isEmpty()) {
        m_log(reasonOf("未找到单据", orderNo));
        return;
    }
    QString error;
    if (!PrintPdaOrder(*kind, design, &error)) {
        m_log(error);
        return;
    }
    if (!design)
        m_log(reasonOf("已打印", orderNo));
}

void HandheldPrinting::openDocument(const PdaDocumentKind& kind, const QString& orderNo)
{
    // Both statements are fetched before either dataset is closed, so a kind lacking one throws
    // with the previous rows untouched.
    const QString header = metadata::OpenModuleSql(m_connection, kind.headerDataNo);
    const QString lines = metadata::OpenModuleSql(m_connection, kind.lineDataNo);
    if (header.isEmpty() || lines.isEmpty())
        throw std::runtime_error((Translate("该模块没有SQL语句") + Translate("！")).toStdString());
    // Both are closed before either is opened: if the header query fails, no lines of the previous
    // document remain beside it.
    dtsMain.close();
    dtsDetail.close();
    // The condition is appended as text, so the header statement must name its table "a" and
    // neither statement may end in a Where or Order By of its own. The number itself is bound as a
    // value.
    dtsMain.open(m_connection, header + QStringLiteral(" where a.OrderNo=?"), {orderNo});
    dtsDetail.open(m_connection, lines + QStringLiteral(" where OrderNo=? Order By SerialNo"), {orderNo});
    // Fields of the same name keep their formats through a reopen: a request of one kind must not
    // print through the masks of another (a count's cost total is a delivery's sale amount).
    for (data::DataSet* dataSet : {&dtsMain, &dtsDetail})
        for (int i = 0; i < dataSet->fieldCount(); ++i)
            dataSet->fieldAt(i).setDisplayFormat({});
    // The masks must come after the loop above, which would otherwise clear them again.
    ApplyCostMask(m_connection, m_operator, dtsDetail);
    ApplyCostMask(m_connection, m_operator, dtsMain);
    for (const QString& field : kind.headerCostFields)
        if (dtsMain.findField(field))
            ApplyCostPriceMask(m_connection, m_operator, dtsMain, field);
}

bool HandheldPrinting::PrintPdaOrder(const PdaDocumentKind& kind, bool design, QString* error)
{
    const QString fileName = kind.templateFile(SessionLanguage() == LanguageEnglish ? 1 : 0);
    const QString path = m_folders.templatePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = reasonOf("打印样式文件不存在", path);
        return false;
    }
    const QByteArray bytes = file.readAll();

    // The input keeps only pointers to these two sources, so they must outlive every use of it
    // below.
    const report::DataSetReportSource header(dtsMain);
    const report::DataSetReportSource lines(dtsDetail);
    report::ReportInput input;
    input.header = &header;
    input.lines = &lines;
    input.variables.insert(QStringLiteral("操作员"), m_operator.UserName);
    input.title = Translate(kind.caption);

    if (design) {
        // Saving targets the home folder even when the bytes came from the installed template,
        // which stays as it was; with a home set, templatePath finds the new copy next time.
        const QString target = m_folders.designPath(fileName);
        m_designer(bytes, input.title, input, [target](const QByteArray& designed) {
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                return false;
            // QSaveFile replaces the target only on commit, so a failed or short write leaves the
            // earlier template in place.
            QSaveFile out(target);
            return out.open(QIODevice::WriteOnly) && out.write(designed) == designed.size() && out.commit();
        });
        return true;
    }
    QString why;
    const auto loaded = report::ReportTemplate::fromBytes(bytes, &why);
    if (!loaded) {
        *error = path + Translate("：") + why;
        return false;
    }
    try {
        const report::PreparedReport prepared = m_engine.prepare(*loaded, input);
        return m_printer(prepared, error);
    } catch (const report::ReportError& e) {
        *error = e.message();
        return false;
    }
}

QString HandheldPrinting::LowestOrderNo(const PdaDocumentKind& kind)
{
    // A table name cannot be bound as a parameter, so it is checked as an identifier before being
    // joined to the statement.
    db::Dialect::requireSafeIdentifier(kind.table);
    return m_connection.scalar(QStringLiteral("Select Min(OrderNo) As OrderNo From ") + kind.table).toString();
}

} // namespace lumora::reports
