#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "platform/db/Connection.h"

namespace lumora::reports {

// One print template of a window (a row of XTReport without its bytes).
struct TemplateRow {
    QString reportNo;
    QString reportName;
    QString moduleNo;
    bool isDefault = false;
};

// What a change of the template store came to. The messages are the system's Chinese texts; the
// window translates each piece.
struct StoreResult {
    enum class Outcome { Done, DefaultCannotChange, DefaultCannotRename, DefaultCannotDelete, Missing, EmptyName, NotATemplate, FileError };
    Outcome outcome = Outcome::Done;
    QString detail; // the reason of a refused file, the file error
    QString newReportNo; // of an added or imported template

    bool ok() const { return outcome == Outcome::Done; }
    QString message(const std::function<QString(const QString&)>& translate) const;
};

// The print templates of the account set (table XTReport). ReportNo is numbered by the database.
// A template marked IsDefault is a system default: it can be used as a model, never changed,
// renamed or deleted — the guard is part of each UPDATE and DELETE, so it holds for every caller.
class ReportTemplateStore {
public:
    static constexpr const char* fileFilter = "打印报表(*.frf)|*.frf";
    static constexpr const char* fileSuffix = ".frf";

    explicit ReportTemplateStore(db::Connection& connection) : m_connection(connection) {}

    // The module's templates in the order they were added.
    std::vector<TemplateRow> list(const QString& moduleNo) const;
    std::optional<TemplateRow> row(const QString& reportNo) const;
    // The stored template bytes; no value for an unknown number.
    std::optional<QByteArray> templateBytes(const QString& reportNo) const;

    // Adds a template for the module, starting from the model's bytes or from an empty template.
    StoreResult add(const QString& moduleNo, const QString& name, const QString& modelReportNo = {});
    StoreResult saveDesign(const QString& reportNo, const QByteArray& bytes);
    StoreResult rename(const QString& reportNo, const QString& newName);
    StoreResult remove(const QString& reportNo);
    // Imports a template file under the file's name without its ending; files that are not our
    // templates are refused with the reason.
    StoreResult importFile(const QString& moduleNo, const QString& path);
    // Writes the template's bytes to the path; ".frf" is added when the name lacks it.
    StoreResult exportFile(const QString& reportNo, const QString& path);

    // The name an imported file gets, and the file an export writes.
    static QString nameFromFile(const QString& path);
    static QString exportPath(const QString& chosen);

private:
    StoreResult guardedChange(const QString& reportNo, const QString& sql, const QVariantList& values, StoreResult::Outcome refusal);
    QString insert(const QString& moduleNo, const QString& name, const QByteArray& bytes);

    db::Connection& m_connection;
};

} // namespace lumora::reports
