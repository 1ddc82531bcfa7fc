#include "masterdata/import/BaseInfoImport.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

#include "accountdb/Schema.h"
#include "framework/keys/Keys.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/OpeningBalance.h"
#include "masterdata/bases/RootSet.h"
#include "masterdata/import/ImportTexts.h"
#include "platform/core/Currency.h"
#include "platform/workbook/CellValue.h"

namespace lumora::masterdata {

namespace {

// ---- Destination columns ------------------------------------------------------------------------

// What a value must be to go into one destination column.
struct ColumnRule {
    QString name; // canonical spelling
    accountdb::ColumnType type = accountdb::ColumnType::Text;
    int length = 0; // characters a text column holds; 0 without a limit
    bool notNull = false;
};

// The declared lengths of a table's text columns, by lower-case column name, as the engine holds
// them (the database may be newer than the program's schema).
QHash<QString, int> textLengths(db::Connection& connection, const QString& table)
{
    QHash<QString, int> lengths;
    if (connection.backend() == db::Backend::Sqlite) {
        static const QRegularExpression sized(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
        QSqlQuery rows = connection.exec(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
        while (rows.next()) {
            const QRegularExpressionMatch m = sized.match(rows.value(1).toString());
            if (m.hasMatch())
                lengths.insert(rows.value(0).toString().toLower(), m.captured(1).toInt());
        }
    } else {
        QSqlQuery rows = connection.exec(QStringLiteral("SELECT column_name, character_maximum_length FROM information_schema.columns "
                                                        "WHERE table_schema=current_schema() AND table_name=lower(?)"),
                                         {table});
        while (rows.next())
            if (!rows.value(1).isNull())
                lengths.insert(rows.value(0).toString().toLower(), rows.value(1).toInt());
    }
    return lengths;
}

std::vector<ColumnRule> columnRules(db::Connection& connection, const QString& table)
{
    std::vector<ColumnRule> rules;
    const accountdb::Table* declared = accountdb::Schema::account().table(table);
    if (!declared)
        return rules;
    const QHash<QString, int> lengths = textLengths(connection, table);
    for (const accountdb::Column& column : declared->columns)
        rules.push_back({column.name, column.type, lengths.value(column.name.toLower()), column.notNull});
    return rules;
}

const ColumnRule* findRule(const std::vector<ColumnRule>& rules, const QString& name)
{
    for (const ColumnRule& rule : rules)
        if (rule.name.compare(name, Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

// ---- Values -------------------------------------------------------------------------------------

bool isBlank(const QVariant& value)
{
    return value.isNull() || !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A cell as text: whole numbers without a fraction, dates as the system stores them.
QString asText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime d = value.toDateTime();
        return d.time() == QTime(0, 0) ? d.toString(QStringLiteral("yyyy-MM-dd")) : d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString().trimmed();
}

std::optional<double> asNumber(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isNumber(value))
        return value.toDouble();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<QString> asDateTime(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    if (isNumber(value))
        return workbook::CellValue::fromSerial(value.toDouble()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString text = value.toString().trimmed();
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d"}) {
        const QDateTime d = QDateTime::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return std::nullopt;
}

// A value checked against its column: the value to bind, or the reason it cannot be stored.
struct Checked {
    QVariant value;
    QString reason;
};

Checked checkValue(db::Connection& connection, const ColumnRule& rule, const QString& caption, const QVariant& raw)
{
    using accountdb::ColumnType;
    const QString label = bracketed(caption);
    const bool floating = rule.type == ColumnType::Double || rule.type == ColumnType::Money;
    if (isBlank(raw)) {
        // A blank number of a floating-point column is 0, every other blank is Null.
        if (floating)
            return {rule.type == ColumnType::Money ? connection.dialect().moneyValue(Currency()) : QVariant(0.0), {}};
        if (rule.notNull)
            return {{}, JoinPhrases({label, Translate("不能为空")})};
        return {QVariant(QMetaType::fromType<QString>()), {}};
    }
    switch (rule.type) {
    case ColumnType::Integer: {
        const std::optional<double> number = asNumber(raw);
        if (!number || *number != std::floor(*number) || std::abs(*number) > 9.2e18)
            return {{}, JoinPhrases({label, Translate("不是整数")})};
        return {QVariant(qint64(*number)), {}};
    }
    case ColumnType::Double:
    case ColumnType::Money: {
        const std::optional<double> number = asNumber(raw);
        if (!number || (rule.type == ColumnType::Money && !Currency::inRange(*number)))
            return {{}, JoinPhrases({label, Translate("不是数字")})};
        if (rule.type == ColumnType::Money)
            return {connection.dialect().moneyValue(Currency::fromDouble(*number)), {}};
        return {QVariant(*number), {}};
    }
    case ColumnType::DateTime: {
        const std::optional<QString> date = asDateTime(raw);
        if (!date)
            return {{}, JoinPhrases({label, Translate("日期格式不正确")})};
        return {*date, {}};
    }
    case ColumnType::Text:
    case ColumnType::Blob:
        break;
    }
    const QString text = asText(raw);
    if (rule.length > 0 && text.size() > rule.length)
        return {{}, JoinPhrases({label, Translate("长度不能大于")}) + QStringLiteral(" : ") + QString::number(rule.length)};
    return {text, {}};
}

// A formula kept in the file without its result has no value to import; taken as empty it would
// import the row without it.
bool isUncalculatedFormula(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<workbook::UncalculatedFormula>();
}

// ---- Rows ---------------------------------------------------------------------------------------

// A row refused before anything of it was written.
struct RowRefused {
    QString reason;
};

// The source column mapped to a destination name; empty when none is.
QString mappedSource(const std::vector<FieldPair>& map, const QString& destination)
{
    for (const FieldPair& pair : map)
        if (pair.destination.compare(destination, Qt::CaseInsensitive) == 0)
            return pair.source;
    return {};
}

// One destination with its table, key, and the required fields with their captions.
ImportDestination make(const QString& item, const QString& dataNo, const QString& table, const QString& keyField, int keyWidth,
                       const QString& nameField, const QString& codeField, const QString& codeCaption, const QString& requiredNameField,
                       const QString& requiredNameCaption)
{
    ImportDestination d;
    d.item = item;
    d.dataNo = dataNo;
    d.table = table;
    d.keyField = keyField;
    d.keyWidth = keyWidth;
    d.nameField = nameField;
    d.codeField = codeField;
    d.codeCaption = codeCaption;
    d.requiredNameField = requiredNameField;
    d.requiredNameCaption = requiredNameCaption;
    return d;
}

} // namespace

const std::vector<ImportDestination>& ImportDestinations()
{
    static const std::vector<ImportDestination> destinations = [] {
        std::vector<ImportDestination> d;
        ImportDestination goods = make(u("商品资料"), QStringLiteral("SQLGoods"), QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), 6,
                                QStringLiteral("GoodsName"), QStringLiteral("GoodsCode"), u("商品编号"), QStringLiteral("GoodsName"),
                                u("商品名称"));
        goods.categoryNameField = QStringLiteral("GoodsTypeName");
        goods.category = &GoodsTypeTable();
        goods.categoryKeyColumn = QStringLiteral("GoodsTypeNo");
        goods.brand = true;
        goods.downLogNo = true;
        d.push_back(goods);

        ImportDestination client = make(u("客户资料"), QStringLiteral("SQLClient"), QStringLiteral("JBClient"), QStringLiteral("ClientNo"), 6,
                                 QStringLiteral("ClientName"), QStringLiteral("ClientCode"), u("客户编号"), QStringLiteral("ClientName"),
                                 u("客户名称"));
        client.categoryNameField = QStringLiteral("TypeName");
        client.category = &ClientTypeTable();
        client.categoryKeyColumn = QStringLiteral("TypeNo");
        d.push_back(client);

        ImportDestination supplier = make(u("供应商资料"), QStringLiteral("SQLSupplier"), QStringLiteral("JBSupplier"), QStringLiteral("SupplierNo"),
                                   6, QStringLiteral("SupplierName"), QStringLiteral("SupplierCode"), u("供应商编号"),
                                   QStringLiteral("SupplierName"), u("供应商名称"));
        supplier.categoryNameField = QStringLiteral("SupplierTypeName");
        supplier.category = &SupplierTypeTable();
        supplier.categoryKeyColumn = QStringLiteral("SupplierTypeNo");
        d.push_back(supplier);

        ImportDestination employee = make(u("员工资料"), QStringLiteral("SQLEmployee"), QStringLiteral("JBEmployee"), QStringLiteral("EmployeeNo"),
                                   6, QStringLiteral("EmployeeName"), QStringLiteral("EmployeeCode"), u("员工编号"),
                                   QStringLiteral("EmployeeName"), u("员工名称"));
        employee.categoryNameField = QStringLiteral("DepartmentName");
        employee.category = &DepartmentTable();
        employee.categoryKeyColumn = QStringLiteral("DepartmentNo");
        d.push_back(employee);

        const std::tuple<const char*, const char*, const CategoryTable*, const char*> trees[] = {
            {"商品类别资料", "SQLGoodsType", &GoodsTypeTable(), "商品类别编号"},
            {"客户类别资料", "SQLClientType", &ClientTypeTable(), "类别编号"},
            {"供应商类别资料", "SQLSupplierType", &SupplierTypeTable(), "类别编号"},
        };
        for (const auto& [item, dataNo, table, codeCaption] : trees) {
            ImportDestination tree = make(u(item), QString::fromLatin1(dataNo), table->table, table->keyField, 4, table->nameField,
                                   table->codeField, u(codeCaption), table->nameField,
                                   table == &GoodsTypeTable() ? u("商品类别名称") : u("类别名称"));
            tree.isCategory = true;
            d.push_back(tree);
        }

        ImportDestination cards = make(u("会员资料"), QStringLiteral("SQLCards"), QStringLiteral("QTCards"), QStringLiteral("CardNo"), 6,
                                QStringLiteral("HolderNAme"), QStringLiteral("CardsCode"), u("卡号"), QStringLiteral("HolderNAme"),
                                u("姓名"));
        cards.cards = true;
        d.push_back(cards);
        return d;
    }();
    return destinations;
}

const ImportDestination* FindImportDestination(const QString& item)
{
    for (const ImportDestination& d : ImportDestinations())
        if (d.item == item)
            return &d;
    return nullptr;
}

std::vector<DestinationField> DestinationFields(db::Connection& connection, const QString& dataNo)
{
    std::vector<DestinationField> fields;
    QSqlQuery rows = connection.exec(QStringLiteral("SELECT SqFieldName, CClientName FROM XTSqlField WHERE DataNo=? "
                                                    "AND COALESCE(ClientVisibleFlag,0)=1 ORDER BY SerialNo"),
                                     {dataNo});
    while (rows.next())
        fields.push_back({rows.value(0).toString(), rows.value(1).toString()});
    return fields;
}

std::vector<FieldPair> AutoMapFields(const QStringList& sourceColumns, const std::vector<DestinationField>& fields)
{
    const auto same = [](const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; };
    std::vector<FieldPair> mapping;
    for (const QString& column : sourceColumns) {
        FieldPair pair{column, {}};
        for (const int language : {SessionLanguage(), 1 - SessionLanguage()}) {
            for (const DestinationField& field : fields) {
                if (same(column, TranslatePhrase(field.caption, language))) {
                    pair.destination = field.field;
                    break;
                }
            }
            if (!pair.destination.isEmpty())
                break;
        }
        mapping.push_back(pair);
    }
    return mapping;
}

std::vector<FieldPair> CollectFieldMap(const std::vector<FieldPair>& mapping)
{
    std::vector<FieldPair> map;
    for (const FieldPair& pair : mapping)
        if (!pair.source.isEmpty() && !pair.destination.isEmpty())
            map.push_back(pair);
    return map;
}

std::optional<QString> CheckFieldPair(const std::vector<FieldPair>& map, const QString& field, const QString& caption)
{
    if (mappedSource(map, field).isEmpty())
        return caption;
    return std::nullopt;
}

std::optional<QString> CheckRequiredFields(const ImportDestination& destination, const std::vector<FieldPair>& map)
{
    if (auto missing = CheckFieldPair(map, destination.codeField, destination.codeCaption))
        return missing;
    return CheckFieldPair(map, destination.requiredNameField, destination.requiredNameCaption);
}

QString BuildInsertSql(const QString& table, const QStringList& columns, int rows)
{
    db::Dialect::requireSafeIdentifier(table);
    QStringList marks;
    for (const QString& column : columns) {
        db::Dialect::requireSafeIdentifier(column);
        marks << QStringLiteral("?");
    }
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << row;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

BaseInfoImport::BaseInfoImport(db::Connection& connection, const TAccountOptions& options, const ImportDestination& destination,
                               int batchRows)
    : m_connection(connection)
    , m_options(options)
    , m_destination(destination)
    , m_batchRows(batchRows)
{
}

QString BaseInfoImport::checkRequired(const std::vector<FieldPair>& map) const
{
    const std::optional<QString> missing = CheckRequiredFields(m_destination, map);
    if (!missing)
        return {};
    return JoinPhrases({Translate("导入初始化"), Translate("失败"), Translate("！"), Translate("出错原因")}) + Translate("：")
        + JoinPhrases({Translate("在目的字段中没有字段"), bracketed(Translate(*missing))}) + Translate("。");
}

ImportOutcome BaseInfoImport::run(const SourceRows& source, const std::vector<FieldPair>& mapping,
                                  const std::function<void(const QString&)>& memo)
{
    ImportOutcome outcome;
    const std::vector<FieldPair> map = CollectFieldMap(mapping);
    if (map.empty())
        return outcome;
    memo(QStringLiteral("------------") + Translate("系统开始检查数据") + QStringLiteral("--------------"));
    const QString missing = checkRequired(map);
    if (!missing.isEmpty()) {
        memo(missing);
        return outcome;
    }
    memo(QStringLiteral("------------") + Translate("检查数据完毕") + u("！--------------"));
    outcome = ImportRows(source, map, memo);
    outcome.started = true;
    return outcome;
}

namespace {

const OpeningBalanceColumns* openingBalanceOf(const QString& table)
{
    for (const OpeningBalanceColumns* columns : {&ClientOpeningBalance(), &SupplierOpeningBalance()})
        if (columns->table.compare(table, Qt::CaseInsensitive) == 0)
            return columns;
    return nullptr;
}

// The values a multi-row insert binds at most. PostgreSQL keeps the statement prepared, and each row
// more in it saves a round trip; SQLite's oldest builds take no more than 999. SQLite prepares
// every statement anew, and its preparation grows with the square of the values (Qt names each
// one), so there a statement of a few rows costs least.
int maxBoundValues(const db::Connection& connection)
{
    return connection.backend() == db::Backend::Sqlite ? 100 : 999;
}

// A destination column of the mapping, the source column its value comes from and the caption its
// reasons name.
struct MappedColumn {
    const ColumnRule* rule;
    int source; // -1: the source lacks the column
    QString caption;
};

// A row whose values passed every check: the values of the mapped columns in their order, and the
// names of its brand and category.
struct CheckedRow {
    QVariantList values;
    QString brandName;
    QString categoryName;
};

// The database refused a step of a batch; the batch is written again row by row.
struct BatchRefused {};

// The writing of one import's rows into the destination: the checks of a row's values, its brand
// and category, its keys and counters, and the inserts, one row at a time or a batch of rows at once.
class RowWriter {
public:
    RowWriter(db::Connection& connection, const TAccountOptions& options, const ImportDestination& destination,
              const SourceRows& source, const std::vector<FieldPair>& map);

    // The name in the row's result line.
    QString nameOf(const QVariantList& row) const { return asText(valueAt(row, m_nameSource)); }
    // Whether rows may be written in batches: not when each row moves its balance by its opening
    // amount after it is written.
    bool batches() const { return !m_opening; }
    // Rows [first, last) in one transaction, as many to an insert as a statement binds: the reason
    // of each refused row (empty: stored). Rows refused by their checks are left out and take no
    // key. Nothing when the database refused a step: then nothing of the batch stays.
    std::optional<std::vector<QString>> writeBatch(std::size_t first, std::size_t last);
    // One row in a transaction of its own: the reason it was refused, empty when it was stored.
    QString writeRow(const QVariantList& row);

private:
    static QVariant valueAt(const QVariantList& row, int column) { return column >= 0 && column < row.size() ? row[column] : QVariant(); }
    // The row's values checked; throws RowRefused with the reason of the first that cannot be stored.
    CheckedRow check(const QVariantList& row) const;
    // The values of a row's insert: the mapped ones, then brand, category, change counter, place in
    // the tree and key, as the destination has them.
    QVariantList insertValues(const CheckedRow& row, const QVariant& brandNo, const QVariant& categoryNo, qint64 downLogNo,
                              const QString& key) const;
    QVariant findBrand(const QString& name);
    // The key of the category of that name, made at the top of its tree when there is none.
    QString insertCategory(const QString& name);

    db::Connection& m_connection;
    const TAccountOptions& m_options;
    const ImportDestination& m_destination;
    const SourceRows& m_source;
    std::vector<ColumnRule> m_rules;
    std::vector<MappedColumn> m_mapped;
    // Every mapped source column with the caption of its destination, brand and category included.
    std::vector<std::pair<int, QString>> m_sources;
    QStringList m_columns; // the columns of the insert
    int m_nameSource;
    // The source columns of the brand and category names; none when they are not mapped.
    std::optional<int> m_brandSource;
    std::optional<int> m_categorySource;
    ColumnRule m_categoryNameRule;
    QString m_categoryCaption;
    std::optional<OpeningBalanceColumns> m_opening;
    qint64 m_lastKey; // the largest key of the organisation code and the key's width
    int m_rowsPerStatement;
    // What earlier batches found: brands by name, categories by name. Forgotten when the database
    // refuses a batch, since another workstation may have changed them.
    QHash<QString, QVariant> m_brands;
    QHash<QString, QString> m_categories;
};

RowWriter::RowWriter(db::Connection& connection, const TAccountOptions& options, const ImportDestination& destination,
                     const SourceRows& source, const std::vector<FieldPair>& map)
    : m_connection(connection)
    , m_options(options)
    , m_destination(destination)
    , m_source(source)
    , m_rules(columnRules(connection, destination.table))
{
    QHash<QString, QString> captions;
    for (const DestinationField& field : DestinationFields(connection, destination.dataNo))
        captions.insert(field.field.toLower(), Translate(field.caption));
    const auto captionOf = [&captions](const QString& field) { return captions.value(field.toLower(), field); };
    const auto sourceOf = [&](const QString& destinationField) -> std::optional<int> {
        const QString column = mappedSource(map, destinationField);
        if (column.isEmpty())
            return std::nullopt;
        return int(source.columns.indexOf(column));
    };

    for (const FieldPair& pair : map)
        m_sources.emplace_back(int(source.columns.indexOf(pair.source)), captionOf(pair.destination));
    // A destination named twice takes the first source mapped to it.
    for (const FieldPair& pair : map) {
        const ColumnRule* rule = findRule(m_rules, pair.destination);
        if (!rule || m_columns.contains(rule->name, Qt::CaseInsensitive))
            continue;
        m_mapped.push_back({rule, int(source.columns.indexOf(pair.source)), captionOf(pair.destination)});
        m_columns << rule->name;
    }
    m_nameSource = sourceOf(destination.nameField).value_or(-1);
    if (destination.brand)
        m_brandSource = sourceOf(QStringLiteral("BrandName"));
    if (destination.category)
        m_categorySource = sourceOf(destination.categoryNameField);
    if (m_categorySource) {
        // The category's name column, read from the database once rather than for every row.
        m_categoryNameRule = {destination.category->nameField, accountdb::ColumnType::Text,
                              textLengths(connection, destination.category->table).value(destination.category->nameField.toLower()), true};
        m_categoryCaption = captionOf(destination.categoryNameField);
    }
    // An opening amount imported without a current balance starts the balance, as it does for a
    // partner entered by hand; a balance imported as well stays as it came.
    if (const OpeningBalanceColumns* balance = openingBalanceOf(destination.table);
        balance && m_columns.contains(balance->opening, Qt::CaseInsensitive) && !m_columns.contains(balance->balance, Qt::CaseInsensitive))
        m_opening = *balance;

    if (m_brandSource)
        m_columns << QStringLiteral("BrandNo");
    if (m_categorySource)
        m_columns << destination.categoryKeyColumn;
    if (destination.downLogNo)
        m_columns << QStringLiteral("DownLogNo");
    if (destination.isCategory)
        m_columns << QStringLiteral("ParentNo") << QStringLiteral("AutoCode");
    m_columns << destination.keyField;
    m_lastKey = (options.OrgDptNo + QString(destination.keyWidth, QLatin1Char('9'))).toLongLong();
    m_rowsPerStatement = std::max(1, maxBoundValues(connection) / int(m_columns.size()));
}

CheckedRow RowWriter::check(const QVariantList& row) const
{
    CheckedRow checked;
    // Every value is checked before anything of the row is written.
    for (const auto& [source, caption] : m_sources)
        if (isUncalculatedFormula(valueAt(row, source)))
            throw RowRefused{JoinPhrases({bracketed(caption), Translate("是没有计算结果的公式")})};
    for (const MappedColumn& column : m_mapped) {
        Checked value = checkValue(m_connection, *column.rule, column.caption, valueAt(row, column.source));
        if (!value.reason.isEmpty())
            throw RowRefused{value.reason};
        checked.values << value.value;
    }
    if (m_categorySource) {
        checked.categoryName = asText(valueAt(row, *m_categorySource));
        if (!checked.categoryName.isEmpty()) {
            const Checked name = checkValue(m_connection, m_categoryNameRule, m_categoryCaption, checked.categoryName);
            if (!name.reason.isEmpty())
                throw RowRefused{name.reason};
        }
    }
    if (m_brandSource)
        checked.brandName = asText(valueAt(row, *m_brandSource));
    return checked;
}

QVariantList RowWriter::insertValues(const CheckedRow& row, const QVariant& brandNo, const QVariant& categoryNo, qint64 downLogNo,
                                     const QString& key) const
{
    QVariantList values = row.values;
    if (m_brandSource)
        values << brandNo;
    if (m_categorySource)
        values << categoryNo;
    if (m_destination.downLogNo)
        values << downLogNo;
    if (m_destination.isCategory)
        values << QStringLiteral("0") << key;
    values << key;
    return values;
}

QVariant RowWriter::findBrand(const QString& name)
{
    const QVariant brandNo =
        name.isEmpty() ? QVariant()
                       : m_connection.scalar(QStringLiteral("SELECT BrandNo FROM JBBrand WHERE BrandName=? ORDER BY BrandNo LIMIT 1"), {name});
    return brandNo.isValid() && !brandNo.isNull() ? brandNo : QVariant(QMetaType::fromType<QString>());
}

QString RowWriter::insertCategory(const QString& name)
{
    const CategoryTable& table = *m_destination.category;
    const QVariant found = m_connection.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3=? ORDER BY %1 LIMIT 1").arg(table.keyField, table.table, table.nameField), {name});
    if (found.isValid() && !found.isNull())
        return found.toString();
    const QString key = NewCategoryKey(m_connection, m_options, table);
    if (key.isEmpty())
        throw RowRefused{m_options.OrgDptNo.isEmpty() ? Translate("请在本单位信息中设置机构标志")
                                                      : Translate("本机构的类别编号已用完（最多9999个），不能再新增类别")};
    // A category made here sits at the top of its tree, its code and path code equal to its key.
    m_connection.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, AutoCode) VALUES (?, ?, ?, ?, ?)")
                             .arg(table.table, table.keyField, table.parentField, table.codeField, table.nameField),
                         {key, QStringLiteral("0"), key, name, key});
    return key;
}

QString RowWriter::writeRow(const QVariantList& row)
{
    try {
        const CheckedRow checked = check(row);
        db::Transaction transaction(m_connection);
        const QVariant brandNo = m_brandSource ? findBrand(checked.brandName) : QVariant();
        // An empty category cell leaves the row without a category.
        const QVariant categoryNo =
            checked.categoryName.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(insertCategory(checked.categoryName));
        const qint64 downLogNo = m_destination.downLogNo ? NextDownLogNo(m_connection, m_destination.table) : 0;
        const QString key = NextTableSerial(m_connection, m_options, m_destination.table, m_destination.keyField, m_destination.keyWidth);
        std::optional<OpeningBalanceRule> opening;
        if (m_opening) {
            opening.emplace(*m_opening);
            opening->before(m_connection, key);
        }
        m_connection.execute(BuildInsertSql(m_destination.table, m_columns), insertValues(checked, brandNo, categoryNo, downLogNo, key));
        if (opening)
            opening->after(m_connection, key);
        transaction.commit();
    } catch (const RowRefused& refused) {
        return refused.reason;
    } catch (const db::DbException& e) {
        return e.kind() == db::DbErrorKind::UniqueViolation ? Translate("保存失败，已存在相同编号") : e.errorText();
    }
    return {};
}

std::optional<std::vector<QString>> RowWriter::writeBatch(std::size_t first, std::size_t last)
{
    std::vector<QString> reasons(last - first);
    std::vector<CheckedRow> rows; // the rows that passed their checks, in order
    for (std::size_t i = first; i < last; ++i) {
        try {
            rows.push_back(check(m_source.rows[i]));
        } catch (const RowRefused& refused) {
            reasons[i - first] = refused.reason;
        }
    }
    if (rows.empty())
        return reasons;
    QHash<QString, QString> madeCategories;
    try {
        db::Transaction transaction(m_connection);
        QVariantList brandNos;
        QVariantList categoryNos;
        for (const CheckedRow& row : rows) {
            if (m_brandSource) {
                auto brand = m_brands.constFind(row.brandName);
                if (brand == m_brands.constEnd())
                    brand = m_brands.insert(row.brandName, findBrand(row.brandName));
                brandNos << *brand;
            } else {
                brandNos << QVariant();
            }
            QVariant categoryNo(QMetaType::fromType<QString>());
            if (!row.categoryName.isEmpty()) {
                QString key = m_categories.value(row.categoryName, madeCategories.value(row.categoryName));
                if (key.isEmpty()) {
                    key = insertCategory(row.categoryName);
                    madeCategories.insert(row.categoryName, key);
                }
                categoryNo = key;
            }
            categoryNos << categoryNo;
        }
        // The keys and change counters of all rows at once, as the rows one by one would take them.
        const int count = int(rows.size());
        const qint64 downLogNo = m_destination.downLogNo ? NextDownLogNo(m_connection, m_destination.table, count) : 0;
        const qint64 firstKey =
            NextTableSerial(m_connection, m_options, m_destination.table, m_destination.keyField, m_destination.keyWidth, count).toLongLong();
        // Keys running past the organisation's last one: the rows one by one give what they give there.
        if (firstKey + count - 1 > m_lastKey)
            throw BatchRefused{};
        QVariantList values;
        int statementRows = 0;
        for (int k = 0; k < count; ++k) {
            values << insertValues(rows[k], brandNos[k], categoryNos[k], downLogNo + k, QString::number(firstKey + k));
            if (++statementRows == m_rowsPerStatement || k == count - 1) {
                // Through the engine's own library: bound by position and prepared once a size (Qt's
                // SQLite driver would prepare the statement anew each time and name its thousands
                // of values one by one).
                m_connection.rows(BuildInsertSql(m_destination.table, m_columns, statementRows), values);
                values.clear();
                statementRows = 0;
            }
        }
        transaction.commit();
    } catch (const RowRefused&) {
        return std::nullopt;
    } catch (const BatchRefused&) {
        return std::nullopt;
    } catch (const db::DbException&) {
        m_brands.clear();
        m_categories.clear();
        return std::nullopt;
    }
    m_categories.insert(madeCategories);
    return reasons;
}

} // namespace

ImportOutcome BaseInfoImport::ImportRows(const SourceRows& source, const std::vector<FieldPair>& map,
                                         const std::function<void(const QString&)>& memo)
{
    ImportOutcome outcome;
    RowWriter writer(m_connection, m_options, m_destination, source, map);
    const QString succeeded = Translate("导入") + QLatin1Char(' ') + Translate("成功") + Translate("！");
    const QString failed = Translate("导入") + QLatin1Char(' ') + Translate("失败") + Translate("！") + QStringLiteral("\n      ")
        + Translate("失败原因") + Translate("：");

    memo(QStringLiteral("--------------") + Translate("系统开始导入数据") + QStringLiteral("------------"));
    const std::size_t batchRows = std::size_t(std::max(1, m_batchRows));
    for (std::size_t first = 0; first < source.rows.size(); first += batchRows) {
        const std::size_t last = std::min(source.rows.size(), first + batchRows);
        std::optional<std::vector<QString>> reasons;
        if (writer.batches())
            reasons = writer.writeBatch(first, last);
        if (!reasons) {
            // Each row in a transaction of its own: a row the database refuses is refused alone.
            reasons.emplace();
            for (std::size_t i = first; i < last; ++i)
                reasons->push_back(writer.writeRow(source.rows[i]));
        }
        for (std::size_t i = first; i < last; ++i) {
            const QString& reason = (*reasons)[i - first];
            const QString name = bracketed(writer.nameOf(source.rows[i]));
            if (reason.isEmpty()) {
                ++outcome.imported;
                memo(JoinPhrases({name, succeeded}));
            } else {
                ++outcome.failed;
                memo(JoinPhrases({name, failed}) + reason);
            }
        }
    }
    if (m_destination.cards)
        FixCardDefaults(m_connection);
    memo(QStringLiteral("--------------") + Translate("导入数据完毕") + u("！------------"));
    return outcome;
}

void BaseInfoImport::FixCardDefaults(db::Connection& connection)
{
    db::Transaction transaction(connection);
    connection.execute(QStringLiteral("UPDATE QTCards SET CardType=? WHERE COALESCE(CardType,'')=''"), {u("普通会员卡")});
    connection.execute(QStringLiteral("UPDATE QTCards SET SalesType=? WHERE COALESCE(SalesType,'')=''"), {u("固定折扣")});
    connection.execute(QStringLiteral("UPDATE QTCards SET Discount=100 WHERE COALESCE(Discount,0)=0"));
    transaction.commit();
}

} // namespace lumora::masterdata
