/*
 * Keeps print templates as rows of XTReport and moves them to and from files. Reads return rows or
 * bytes, with no value for an unknown number, while changes return a StoreResult whose outcome
 * message() turns into text. Adding and importing end in the same insert; saving, renaming and
 * deleting go through guardedChange, which tells a refused default from a row that is gone.
 */
#include "reports/templates/ReportTemplateStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include "framework/translation/Translate.h"
#include "platform/report/ReportTemplate.h"

namespace lumora::reports {

namespace {

// Reads by position, so the order must stay that of the columns in kSelectRows. Only the value 1
// marks a default, the same test as in the guarded statements.
TemplateRow rowFrom(const QSqlQuery& q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() == 1};
}

// Ends in a blank because callers append their WHERE clause directly. COALESCE makes a NULL mark
// count as not default.
const char* const kSelectRows = "SELECT ReportNo, ReportName, ModuleNo, COALESCE(IsDefault,0) FROM XTReport ";

} // namespace

QString StoreResult::message(const std::function<QString(const QString&)>& translate) const
{
    const auto tr = [&](const char* text) { return translate(QString::fromUtf8(text)); };
    switch (outcome) {
    case Outcome::Done:
        return {};
    case Outcome::DefaultCannotChange:
        return tr("系统默认样式不能修改，如需修改请新增一个样式再修改") + tr("！");
    case Outcome::DefaultCannotRename:
        return tr("系统默认样式不能改名") + tr("！");
    case Outcome::DefaultCannotDelete:
        return tr("系统默认样式不能删除");
    case Outcome::Missing:
        return tr("打印样式不存在");
    case Outcome::EmptyName:
        // The name stands between brackets as separate phrases, each translated on its own before
        // they are joined.
        return JoinPhrases({tr("【"), tr("名称"), tr("】"), tr("不能为空")});
    case Outcome::NotATemplate:
    case Outcome::FileError:
        // The detail was filled by importFile or exportFile, from the template parser or the
        // file's error string.
        return translate(detail);
    }
    return {};
}

std::vector<TemplateRow> ReportTemplateStore::list(const QString& moduleNo) const
{
    QSqlQuery q = m_connection.exec(QString::fromLatin1(kSelectRows) + QStringLiteral("WHERE ModuleNo=? ORDER BY ReportNo"), {moduleNo});
    std::vector<TemplateRow> rows;
    while (q.next())
        rows.push_back(rowFrom(q));
    return rows;
}

std::optional<TemplateRow> ReportTemplateStore::row(const QString& reportNo) const
{
    QSqlQuery q = m_connection.exec(QString::fromLatin1(kSelectRows) + QStringLiteral("WHERE ReportNo=?"), {reportNo});
    if (!q.next())
        return std::nullopt;
    return rowFrom(q);
}

// No value means there is no such row; a row with a NULL Report gives an empty array instead, so
// callers must test the optional and not the size.
std::optional<QByteArray> ReportTemplateStore::templateBytes(const QString& reportNo) const
{
    QSqlQuery q = m_connection.exec(QStringLiteral("SELECT Report FROM XTReport WHERE ReportNo=?"), {reportNo});
    if (!q.next())
        return std::nullopt;
    return q.value(0).toByteArray();
}

// RETURNING hands back the number the database gave in the same statement, so no second query has
// to find the new row. IsDefault is not named here and takes whatever the table gives it.
QString ReportTemplateStore::insert(const QString& moduleNo, const QString& name, const QByteArray& bytes)
{
    return m_connection
        .scalar(QStringLiteral("INSERT INTO XTReport (ReportName, ModuleNo, Report) VALUES (?,?,?) RETURNING ReportNo"), {name, moduleNo, bytes})
        .toString();
}

StoreResult ReportTemplateStore::add(const QString& moduleNo, const QString& name, const QString& modelReportNo)
{
    StoreResult result;
    // Checked before any query, so a name of blanks adds nothing.
    if (name.trimmed().isEmpty()) {
        result.outcome = StoreResult::Outcome::EmptyName;
        return result;
    }
    QByteArray bytes = report::ReportTemplate().toBytes();
    if (!modelReportNo.isEmpty()) {
        const auto model = templateBytes(modelReportNo);
        // A model that is gone stops the adding; it does not fall back to the empty template. A
        // default may serve as model, since its bytes are only read.
        if (!model) {
            result.outcome = StoreResult::Outcome::Missing;
            return result;
        }
        bytes = *model;
    }
    result.newReportNo = insert(moduleNo, name.trimmed(), bytes);
    return result;
}

// The statement must carry its own IsDefault condition, and its values must follow the order of
// its placeholders; reportNo serves only the lookup afterwards. Testing the mark within the change
// leaves no gap between check and write. For example, renaming a default changes 0 rows, row()
// still finds it, and the result is DefaultCannotRename; for a deleted number row() finds nothing
// and the result is Missing.
StoreResult ReportTemplateStore::guardedChange(const QString& reportNo, const QString& sql, const QVariantList& values, StoreResult::Outcome refusal)
{
    StoreResult result;
    if (m_connection.execute(sql, values) == 1)
        return result;
    // Nothing changed: the row is gone, or it is a default (possibly marked meanwhile).
    result.outcome = row(reportNo) ? refusal : StoreResult::Outcome::Missing;
    return result;
}

StoreResult ReportTemplateStore::saveDesign(const QString& reportNo, const QByteArray& bytes)
{
    return guardedChange(reportNo, QStringLiteral("UPDATE XTReport SET Report=? WHERE ReportNo=? AND COALESCE(IsDefault,0)<>1"),
                         {bytes, reportNo}, StoreResult::Outcome::DefaultCannotChange);
}

StoreResult ReportTemplateStore::rename(const QString& reportNo, const QString& newName)
{
    if (newName.trimmed().isEmpty())
        return {StoreResult::Outcome::EmptyName, {}, {}};
    return guardedChange(reportNo, QStringLiteral("UPDATE XTReport SET ReportName=? WHERE ReportNo=? AND COALESCE(IsDefault,0)<>1"),
                         {newName.trimmed(), reportNo}, StoreResult::Outcome::DefaultCannotRename);
}

StoreResult ReportTemplateStore::remove(const QString& reportNo)
{
    return guardedChange(reportNo, QStringLiteral("DELETE FROM XTReport WHERE ReportNo=? AND COALESCE(IsDefault,0)<>1"), {reportNo},
                         StoreResult::Outcome::DefaultCannotDelete);
}

// Only the last ending is cut, in either case: "dir/Invoice.v2.FRF" gives "Invoice.v2", and
// "Invoice.txt" stays whole.
QString ReportTemplateStore::nameFromFile(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(fileSuffix), Qt::CaseInsensitive))
        name.chop(int(qstrlen(fileSuffix)));
    return name;
}

// Another ending is kept and the suffix added after it: "Invoice.txt" becomes "Invoice.txt.frf",
// while "Invoice.FRF" is left as it is.
QString ReportTemplateStore::exportPath(const QString& chosen)
{
    return chosen.endsWith(QLatin1String(fileSuffix), Qt::CaseInsensitive) ? chosen : chosen + QLatin1String(fileSuffix);
}

StoreResult ReportTemplateStore::importFile(const QString& moduleNo, const QString& path)
{
    StoreResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.outcome = StoreResult::Outcome::FileError;
        result.detail = file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    QString why;
    // Parsing serves only as the test; what gets stored is the file's bytes as read, not a
    // rewritten form.
    if (!report::ReportTemplate::fromBytes(bytes, &why)) {
        result.outcome = StoreResult::Outcome::NotATemplate;
        result.detail = why;
        return result;
    }
    result.newReportNo = insert(moduleNo, nameFromFile(path), bytes);
    return result;
}

StoreResult ReportTemplateStore::exportFile(const QString& reportNo, const QString& path)
{
    StoreResult result;
    // Fetched before the file is opened, because opening truncates it: an unknown number leaves an
    // existing file untouched.
    const auto bytes = templateBytes(reportNo);
    if (!bytes) {
        result.outcome = StoreResult::Outcome::Missing;
        return result;
    }
    QFile file(exportPath(path));
    // A write that takes fewer bytes than the template has counts as a failure too, not only one
    // that returns -1.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(*bytes) != bytes->size()) {
        result.outcome = StoreResult::Outcome::FileError;
        result.detail = file.errorString();
        return result;
    }
    return result;
}

} // namespace lumora::reports
