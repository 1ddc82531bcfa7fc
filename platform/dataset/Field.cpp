/*
 * Moves dataset values between their forms: a canonical value for the field type, a text for
 * display, and a value to bind in SQL. The free functions do the converting and know nothing of
 * rows; a Field adds its own type, format and name to them. A Field keeps no row data: it reads
 * the current row from the dataset's column store and writes through DataSet::writeField(). A
 * display translator works after formatting, and only on rows that meet the row conditions, which
 * are kept both as texts and as parsed filters so that they can be parsed again when the fields
 * change.
 */
#include "platform/dataset/Field.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <stdexcept>

#include "platform/core/Currency.h"
#include "platform/core/StoredDates.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/RowFilter.h"

namespace lumora::data {

namespace {

// Gives -1 as soon as a character is not an ASCII digit, so a caller can tell a bad part from a
// zero. It does not check the length: the caller must know that from + count lies within the text.
// On "2024-03-15", from 5 and count 2 give 3.
int digitsAt(const QString& text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// Being noreturn, it may end a switch case in coerceValue() without a break or return after it.
[[noreturn]] void notConvertible(const QVariant& value, FieldType type, const QString& fieldName)
{
    throw DataSetError(QStringLiteral("'%1' is not a valid %2 value for field %3")
                           .arg(value.toString(), fieldTypeName(type), fieldName));
}

// Upper-casing first makes one set of replacements serve any case; MM then stays the month unless
// it follows "HH:". "YYYY-MM-DD HH:NN:SS" becomes "yyyy-MM-dd HH:mm:ss", and Qt's "yyyy-MM-dd
// HH:mm" comes back unchanged.
QString toQtDateFormat(const QString& format)
{
    // Display formats come in the desktop form (YYYY-MM-DD HH:NN:SS, any case) or in Qt's form.
    QString f = format.toUpper();
    f.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    f.replace(QLatin1String("YY"), QLatin1String("yy"));
    f.replace(QLatin1String("DD"), QLatin1String("dd"));
    f.replace(QLatin1String("NN"), QLatin1String("mm"));
    f.replace(QLatin1String("SS"), QLatin1String("ss"));
    // "HH:MM" means minutes after hours.
    f.replace(QLatin1String("HH:MM"), QLatin1String("HH:mm"));
    return f;
}

// Prints with the largest number of places the format allows, then drops trailing zeros that only
// "#" places cover. With "#,##0.0#", 1234.5 has decimals 2 and minDecimals 1, so "1,234.50" loses
// one zero and shows as "1,234.5".
QString formatNumber(double value, const QString& format)
{
    // A format without digit places is shown as it stands: "******" masks a value.
    if (!format.contains(QLatin1Char('0')) && !format.contains(QLatin1Char('#')))
        return format;
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    int decimals = 0;    // places after the point: "0" always shown, "#" only when not zero
    int minDecimals = 0;
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#')); ++i) {
            ++decimals;
            // Counts only the zeros that follow the point without a "#" between them: "0.0#"
            // requires one place, "0.#0" none.
            if (format[i] == QLatin1Char('0') && minDecimals == decimals - 1)
                ++minDecimals;
        }
    }
    QString text;
    if (format.contains(QLatin1Char(','))) {
        QLocale locale = QLocale::c();
        // The C locale leaves out group separators by default; resetting the options turns them
        // on, while point and comma stay independent of the system's settings.
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        text = locale.toString(value, 'f', decimals);
    } else {
        text = QString::number(value, 'f', decimals);
    }
    int drop = 0;
    // The bound keeps the loop inside the optional decimals, so zeros of the whole part are not
    // touched.
    while (drop < decimals - minDecimals && text.at(text.size() - 1 - drop) == QLatin1Char('0'))
        ++drop;
    text.chop(drop);
    // With "0.##", 3 is printed as "3.00", loses both zeros and would be left as "3.". The test
    // for drop > 0 protects formats without decimals, where both counts are 0 and the last
    // character is a digit.
    if (drop > 0 && drop == decimals)
        text.chop(1); // the point itself
    return text;
}

} // namespace

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Text: return QStringLiteral("text");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::Double: return QStringLiteral("number");
    case FieldType::DateTime: return QStringLiteral("date-time");
    case FieldType::Blob: return QStringLiteral("blob");
    }
    return {};
}

// Reads by fixed positions after trimming, and each length test comes before the digits it covers
// are read. Accepts a date alone (midnight), hours and minutes (16 characters, seconds 0) or a
// full time; anything that fails gives an invalid QDateTime, never an exception.
QDateTime parseDateTimeText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < 10 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-'))
        return {};
    const int y = digitsAt(t, 0, 4), mo = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return {};
    const QDate date(y, mo, d);
    if (!date.isValid())
        return {};
    if (t.size() == 10)
        return QDateTime(date, QTime(0, 0));
    if (t.size() < 16 || (t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T')) || t[13] != QLatin1Char(':'))
        return {};
    const int h = digitsAt(t, 11, 2), mi = digitsAt(t, 14, 2);
    int s = 0, ms = 0;
    if (t.size() >= 19) {
        if (t[16] != QLatin1Char(':'))
            return {};
        s = digitsAt(t, 17, 2);
        // Needs at least one character after the point. Up to three digits are read and scaled to
        // milliseconds: ".5" reads 5 and becomes 500, ".123456" gives 123.
        if (t.size() > 20 && t[19] == QLatin1Char('.')) {
            const int n = static_cast<int>(qMin<qsizetype>(3, t.size() - 20));
            ms = digitsAt(t, 20, n);
            for (int i = n; i < 3; ++i)
                ms *= 10;
        }
    }
    // A fraction that does not read as digits counts as zero, while a bad hour, minute or second
    // makes the whole text invalid.
    const QTime time(h, mi, s, qMax(0, ms));
    if (h < 0 || mi < 0 || s < 0 || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// In Qt 6 QVariant::isNull() does not look into the contained object, so a null text, blob or date
// has to be asked by type. An empty but non-null text is not Null here.
bool isNullValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString().isNull();
    case QMetaType::QByteArray: return value.toByteArray().isNull();
    case QMetaType::QDateTime: return !value.toDateTime().isValid();
    case QMetaType::QDate: return !value.toDate().isValid();
    default: return false;
    }
}

// Nulls of any kind leave first as an invalid QVariant, so the cases below deal with real values
// only. A value already in the canonical type is returned as it is; fieldName serves only the
// error message.
QVariant coerceValue(FieldType type, const QVariant& value, const QString& fieldName)
{
    if (isNullValue(value))
        return {};
    const int id = value.typeId();
    switch (type) {
    case FieldType::Text:
        if (id == QMetaType::QString)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (id == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", not
        // "0.30000000000000004".
        if (id == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 15);
        return value.toString();
    case FieldType::Integer: {
        if (id == QMetaType::LongLong)
            return value;
        if (id == QMetaType::Bool)
            return QVariant(qlonglong(value.toBool() ? 1 : 0));
        if (id == QMetaType::Double) {
            const double d = value.toDouble();
            // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            return QVariant(qlonglong(std::llround(d)));
        }
        if (id == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return {};
            bool ok = false;
            // The whole-number reading comes first because a detour through double would lose
            // digits above 2^53. Only texts such as "12.0" or "1e3" reach the double reading
            // below.
            const qlonglong n = text.toLongLong(&ok);
            if (ok)
                return QVariant(n);
            const double d = text.toDouble(&ok);
            if (!ok)
                notConvertible(value, type, fieldName);
            return QVariant(qlonglong(std::llround(d)));
        }
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok)
            notConvertible(value, type, fieldName);
        return QVariant(n);
    }
    case FieldType::Double: {
        if (id == QMetaType::Double)
            return value;
        if (id == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const double d = (id == QMetaType::QString) ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        if (!ok)
            notConvertible(value, type, fieldName);
        return QVariant(d);
    }
    case FieldType::DateTime: {
        if (id == QMetaType::QDateTime)
            return value;
        if (id == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        if (id == QMetaType::QString) {
            const QString text = value.toString();
            if (text.trimmed().isEmpty())
                return {};
            const QDateTime dt = parseDateTimeText(text);
            if (!dt.isValid())
                notConvertible(value, type, fieldName);
            return dt;
        }
        // Numbers and other types are refused, not taken as some count of days or seconds; the
        // throw also keeps this case from running into Blob.
        notConvertible(value, type, fieldName);
    }
    case FieldType::Blob:
        if (id == QMetaType::QByteArray)
            return value;
        if (id == QMetaType::QString)
            return value.toString().toUtf8();
        notConvertible(value, type, fieldName);
    }
    return {};
}

namespace {

// The money fields named otherwise than "...Amount", from the list beside this file.
QStringList loadMoneyFieldNames()
{
    // The list is a Qt resource compiled into the program, so failing to open it is a build
    // mistake and is thrown as a logic_error, not as a DataSetError.
    QFile file(QStringLiteral(":/dataset/MoneyFields.txt"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::logic_error("the money field list is not built in");
    QStringList names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        // Skips blank lines and those starting with "#"; the trimming above also removes the
        // carriage return of Windows line ends.
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')))
            names << name;
    }
    return names;
}

} // namespace

// Asked for every cell a grid paints: a handful of comparisons, nothing allocated.
bool IsMoneyFieldName(QStringView name)
{
    // Loaded once, at the first call. Should loading throw, the static stays uninitialised and the
    // next call tries again.
    static const QStringList declared = loadMoneyFieldNames();
    return name.endsWith(QLatin1String("Amount"), Qt::CaseInsensitive)
        || std::any_of(declared.begin(), declared.end(), [name](const QString& money) { return name.compare(money, Qt::CaseInsensitive) == 0; });
}

QString formatValue(FieldType type, const QVariant& value, const QString& displayFormat)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Text:
        return value.toString();
    case FieldType::Integer:
        if (!displayFormat.isEmpty())
            return formatNumber(value.toDouble(), displayFormat);
        return QString::number(value.toLongLong());
    case FieldType::Double:
        if (!displayFormat.isEmpty())
            return formatNumber(value.toDouble(), displayFormat);
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!displayFormat.isEmpty())
            return dt.toString(toQtDateFormat(displayFormat));
        // Without a display format a time of exactly midnight is taken as a plain date and left
        // out.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    }
    return {};
}

// The dataset is held by reference and must outlive the field. The index is the field's column in
// the dataset's store and in parsed row filters, so it must match the column order there.
Field::Field(DataSet& dataSet, QString name, FieldType type, int index)
    : m_dataSet(dataSet)
    , m_name(std::move(name))
    , m_type(type)
    , m_index(index)
{
}

QVariant Field::value() const
{
    // This number indexes the store directly; displayText() and oldValue() pass recNo() instead,
    // to dataset calls that take a position.
    const qint64 row = m_dataSet.currentRowIndex();
    return row < 0 ? QVariant() : m_dataSet.m_store.value(static_cast<size_t>(row), m_index);
}

void Field::setValue(const QVariant& value)
{
    m_dataSet.writeField(*this, value);
}

// Goes through coerceValue(), so neither display format nor translator applies. A date-time at
// midnight reads "2024-03-15 00:00:00" here, whereas formatValue() without a format gives
// "2024-03-15".
QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    if (m_type == FieldType::Text)
        return v.toString();
    return coerceValue(FieldType::Text, v).toString();
}

// Null reads as 0, as it does in asDouble(); ask isNull() where the difference matters.
qlonglong Field::asInteger() const
{
    return value().toLongLong();
}

double Field::asDouble() const
{
    return value().toDouble();
}

// A text value is parsed by parseDateTimeText(), so the same formats count as in coerceValue().
// Null gives an invalid QDateTime.
QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return parseDateTimeText(v.toString());
    return v.toDateTime();
}

QString Field::format(const QVariant& value) const
{
    return formatValue(m_type, value, m_displayFormat);
}

QString Field::displayText() const
{
    const int position = m_dataSet.recNo();
    return position < 0 ? QString() : m_dataSet.displayTextAt(position, m_index);
}

void Field::setDisplayTranslator(TextTranslator translator, const QStringList& rowConditions)
{
    // One blank condition takes every row, so the whole list is dropped. It must not reach the
    // filters: RowFilter::parse() returns null for a blank text, and shownText() reads a null
    // filter as one that no row meets.
    const bool everyRow = std::any_of(rowConditions.begin(), rowConditions.end(),
                                      [](const QString& condition) { return condition.trimmed().isEmpty(); });
    const QStringList conditions = everyRow ? QStringList() : rowConditions;
    // Parsed into a local list first, as parse() may throw; the members are assigned only after
    // all conditions have passed.
    std::vector<std::shared_ptr<const RowFilter>> filters;
    for (const QString& condition : conditions)
        filters.push_back(RowFilter::parse(condition, [this](const QString& name) -> const Field* { return m_dataSet.findField(name); }));
    m_translator = std::move(translator);
    m_rowConditions = conditions;
    m_rowFilters = std::move(filters);
    m_dataSet.notifyReset();
}

// Parsed filters hold column numbers and types, not names, so they go stale when the dataset's
// fields change. This rebuilds them from the kept texts and, unlike setDisplayTranslator(), does
// not throw for a condition that fails.
void Field::resolveRowConditions()
{
    m_rowFilters.clear();
    for (const QString& condition : std::as_const(m_rowConditions)) {
        try {
            m_rowFilters.push_back(RowFilter::parse(condition, [this](const QString& name) -> const Field* { return m_dataSet.findField(name); }));
        } catch (const DataSetError&) {
            // Keeps a place for the failed condition. Its text stays in m_rowConditions, so a
            // later call can resolve it again.
            m_rowFilters.push_back(nullptr);
        }
    }
}

QString Field::shownText(const QString& text, size_t row) const
{
    if (!m_translator || text.isEmpty())
        return text;
    // One matching condition is enough. The emptiness test is on the texts: no conditions means
    // every row is translated, whereas conditions that all failed to parse mean none is.
    if (!m_rowConditions.isEmpty()
        && std::none_of(m_rowFilters.begin(), m_rowFilters.end(),
                        [this, row](const auto& filter) { return filter && filter->matches(m_dataSet.m_store, row); }))
        return text;
    return m_translator(text);
}

QVariant Field::oldValue() const
{
    const int pos = m_dataSet.recNo();
    return pos < 0 ? QVariant() : m_dataSet.originalValueAt(pos, m_index);
}

QVariant Field::coerce(const QVariant& value) const
{
    return coerceValue(m_type, value, m_name);
}

// Every form of Null becomes an invalid QVariant, which Qt binds as SQL NULL; a null QString is
// thus not written as an empty text.
QVariant Field::bindValue(const QVariant& value) const
{
    if (isNullValue(value))
        return QVariant();
    // The money flag counts only on number fields; a text field that carries it is bound
    // unchanged.
    if (m_money && (m_type == FieldType::Double || m_type == FieldType::Integer))
        return roundMoney(value);
    // Dates travel as the system's own text: SQLite keeps them so, and PostgreSQL reads the text as
    // the same wall-clock time (the driver would send a QDateTime shifted to UTC).
    if (m_type == FieldType::DateTime && value.typeId() == QMetaType::QDateTime)
        return StoredDateTimeText(value.toDateTime());
    return value;
}

} // namespace lumora::data
