#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace lumora::report {

// What the engine reads from a window's data: a header source has one row, a line source repeats.
// Field names are matched without regard to case (PostgreSQL hands them back in lower case).
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;

    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // The stored value of a field in a row; an invalid QVariant when the field does not exist.
    virtual QVariant value(int row, const QString& field) const = 0;
    // The field's display format ("0.00", "#,##0.00", "yyyy-MM-dd"); empty for none.
    virtual QString displayFormat(const QString& field) const { return {}; }

    // The name as the source spells it, or an empty string when it has no such field.
    QString resolveField(const QString& field) const;
};

// Rows held in memory: the default data of the designer, label rows and tests.
class MemoryDataSource final : public ReportDataSource {
public:
    MemoryDataSource() = default;
    explicit MemoryDataSource(QStringList fields) : m_fields(std::move(fields)) {}

    void setFields(const QStringList& fields) { m_fields = fields; }
    void setDisplayFormat(const QString& field, const QString& format);
    // Appends a row; values follow the order of the fields, missing ones stay null.
    void appendRow(const QVariantList& values);
    void clearRows() { m_rows.clear(); }

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString& field) const override;
    QString displayFormat(const QString& field) const override;

private:
    int indexOf(const QString& field) const;

    QStringList m_fields;
    QStringList m_formats;
    std::vector<QVariantList> m_rows;
};

} // namespace lumora::report
