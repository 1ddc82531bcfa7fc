#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace lumora::data {

class DataSet;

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
    // The value as shown: display format applied, Null empty.
    QString displayText() const { return format(value()); }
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

    const ChangeHandler& onChange() const { return m_onChange; }
    void setOnChange(ChangeHandler handler) { m_onChange = std::move(handler); }
    void detachOnChange() { m_onChange = nullptr; }

    // Converts a value to this field's type; throws DataSetError when it does not convert.
    QVariant coerce(const QVariant& value) const;
    // The value to bind when writing it to the database.
    QVariant bindValue(const QVariant& value) const;

private:
    friend class DataSet;
    DataSet& m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_index;
    QString m_displayFormat;
    bool m_readOnly = false;
    bool m_money = false;
    ChangeHandler m_onChange;
};

// True for an invalid or null QVariant and for a null text, blob or date inside one.
bool isNullValue(const QVariant& value);
// Converts any value to the canonical QVariant of a field type; throws DataSetError.
QVariant coerceValue(FieldType type, const QVariant& value, const QString& fieldName = {});
// "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" (or with T, fractions) as local time; invalid when it is not one.
QDateTime parseDateTimeText(const QString& text);
// Formats a value of a field type with a display format (see Field::setDisplayFormat).
QString formatValue(FieldType type, const QVariant& value, const QString& displayFormat);

} // namespace lumora::data
