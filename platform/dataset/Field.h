#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumora::data {

class DataSet;
class RowFilter;

// The value types of dataset fields. Every backend's values are normalised to one QVariant type per
// field type: Text QString, Integer qlonglong, Double double, DateTime QDateTime (local time), Blob
// QByteArray. Null is an invalid QVariant, distinct from an empty text.
enum class FieldType { Text, Integer, Double, DateTime, Blob };

QString fieldTypeName(FieldType type);

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One column of a dataset; reads and writes the dataset's current row.
class Field {
public:
    using ChangeHandler = std::function<void(Field&)>;
    // Turns a stored text into the text shown for it (a built-in name in English, say).
    using TextTranslator = std::function<QString(const QString& text)>;

    Field(DataSet& dataSet, QString name, FieldType type, int index);

    DataSet& dataSet() const { return m_dataSet; }
    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    int index() const { return m_index; }

    // The current row's value; Null when there is no current row.
    QVariant value() const;
    // Writes the current row (starting an edit in browse state), converting to the field's type
    // (an empty text into a number or date field is Null). Throws DataSetError for a read-only
    // field or a value that does not convert. The change handler runs after every write.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    qlonglong asInteger() const;
    double asDouble() const;
    QDateTime asDateTime() const;
    // The current row's value as shown: display format applied, then the display translator; Null
    // empty.
    QString displayText() const;
    QString format(const QVariant& value) const;
    // The value the row had when fetched (or at the last applied batch).
    QVariant oldValue() const;

    // Numbers: "0.00", "#,##0.00" (decimals and grouping); dates: "YYYY-MM-DD HH:NN:SS" or a Qt format.
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Money is rounded to 4 decimals (half away from zero) when it is written to the database.
    bool isMoney() const { return m_money; }
    void setMoney(bool money) { m_money = money; }

    // What the operator sees of the field may differ from what it stores: the translator takes the
    // formatted, non-empty texts of the rows that meet one of the row conditions (filter texts, as
    // DataSet::setFilter takes them, on the stored values; none takes every row). Grids, header
    // controls, printing and export show the result; value(), batches, inserts, locate, filter,
    // sort and sums keep to the stored values. Kept across opens (a condition naming a field the
    // dataset no longer has meets no row). Throws DataSetError for a condition that does not
    // parse, leaving the field as it was. A null translator shows the stored texts again.
    void setDisplayTranslator(TextTranslator translator, const QStringList& rowConditions = {});
    const TextTranslator& displayTranslator() const { return m_translator; }
    const QStringList& displayRowConditions() const { return m_rowConditions; }

    const ChangeHandler& onChange() const { return m_onChange; }
    void setOnChange(ChangeHandler handler) { m_onChange = std::move(handler); }
    void detachOnChange() { m_onChange = nullptr; }

    // Converts a value to this field's type; throws DataSetError when it does not convert.
    QVariant coerce(const QVariant& value) const;
    // The value to bind when writing it to the database.
    QVariant bindValue(const QVariant& value) const;

private:
    friend class DataSet;
    // Parses the row conditions against the dataset's fields as they now are.
    void resolveRowConditions();
    // The text shown for a formatted text of a row of the dataset (by its index among all rows).
    QString shownText(const QString& text, size_t row) const;

    DataSet& m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_index;
    QString m_displayFormat;
    bool m_readOnly = false;
    bool m_money = false;
    ChangeHandler m_onChange;
    TextTranslator m_translator;
    QStringList m_rowConditions;
    std::vector<std::shared_ptr<const RowFilter>> m_rowFilters; // null for a condition no row meets
};

// True for an invalid or null QVariant and for a null text, blob or date inside one.
bool isNullValue(const QVariant& value);
// Converts any value to the canonical QVariant of a field type; throws DataSetError.
QVariant coerceValue(FieldType type, const QVariant& value, const QString& fieldName = {});
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (or with T, fractions) as local time; invalid when it is not one.
QDateTime parseDateTimeText(const QString& text);
// Formats a value of a field type with a display format (see Field::setDisplayFormat).
QString formatValue(FieldType type, const QVariant& value, const QString& displayFormat);

// Money is shown with two decimals where nothing else is asked; it is stored with four.
inline const QString kMoneyDisplayFormat = QStringLiteral("#,##0.00");
// True for the money columns of the account set and of the queries: amounts ("Amount", "CKAmount",
// "EndAmount"...) and the money fields named otherwise, declared in MoneyFields.txt (含税金额
// "AmountIncludeTax", credit limits, balances). Every grid, printout and export asks this one
// function. Prices and quantities are not money here: unit cost prices keep their decimals.
bool IsMoneyFieldName(QStringView name);

} // namespace lumora::data
