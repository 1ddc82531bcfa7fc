#include "framework/translation/DataSetTranslator.h"

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumora {

namespace {

bool active(const TranslatableDataSet& dataSet)
{
    return SessionLanguage() == LanguageEnglish && dataSet.isOpen() && dataSet.recordCount() > 0;
}

QStringList presentFields(const TranslatableDataSet& dataSet, const QString& fieldNames)
{
    QStringList fields;
    for (const QString& name : fieldNames.split(QLatin1Char(','))) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && dataSet.hasField(trimmed))
            fields << trimmed;
    }
    return fields;
}

// Ends a walk also when a value or a condition raises on the way.
class Walk {
public:
    explicit Walk(TranslatableDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.beginWalk(); }
    ~Walk() { m_dataSet.endWalk(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

private:
    TranslatableDataSet& m_dataSet;
};

// Puts the filter in force before the walk back, however the walk ends.
class FilterKept {
public:
    explicit FilterKept(TranslatableDataSet& dataSet)
        : m_dataSet(dataSet), m_filtered(dataSet.isFiltered()), m_text(dataSet.filterText())
    {
    }
    ~FilterKept() { m_dataSet.setFilter(m_filtered ? m_text : QString(), m_filtered); }
    FilterKept(const FilterKept&) = delete;
    FilterKept& operator=(const FilterKept&) = delete;

    bool filtered() const { return m_filtered && !m_text.isEmpty(); }
    const QString& text() const { return m_text; }

private:
    TranslatableDataSet& m_dataSet;
    bool m_filtered;
    QString m_text;
};

// A side of an And holding an Or keeps its own rows only inside parentheses.
QString andOperand(const QString& condition)
{
    static const QRegularExpression orWord(QStringLiteral("\\bor\\b"), QRegularExpression::CaseInsensitiveOption);
    return condition.contains(orWord) ? QLatin1Char('(') + condition + QLatin1Char(')') : condition;
}

} // namespace

int CodePageByteCount(const QString& text)
{
    int bytes = 0;
    for (QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

void TranslateFieldValue(TranslatableDataSet& dataSet, int row, const QString& field)
{
    if (SessionLanguage() != LanguageEnglish)
        return;
    const QString value = dataSet.text(row, field);
    const QString english = Translate(value);
    const int size = dataSet.fieldSize(field);
    if (size > 0 && CodePageByteCount(english) > size) {
        ShowError(QStringLiteral("【") + value + QStringLiteral("】:") + Translate(QStringLiteral("错误")) + QStringLiteral(" . ")
                  + Translate(QStringLiteral("请与系统管理员联系")) + QLatin1Char('.'));
        return;
    }
    if (english != value)
        dataSet.setDisplayText(row, field, english);
}

void TranslateFieldsByValue(TranslatableDataSet& dataSet, const QString& fieldNames, const QString& values)
{
    if (!active(dataSet))
        return;
    const QStringList fields = presentFields(dataSet, fieldNames);
    const QStringList listed = values.isEmpty() ? QStringList() : values.split(QLatin1Char(','));
    Walk walk(dataSet);
    for (int row = 0; row < dataSet.recordCount(); ++row)
        for (const QString& field : fields)
            if (listed.isEmpty() || listed.contains(dataSet.text(row, field)))
                TranslateFieldValue(dataSet, row, field);
}

void TranslateDataSetFields(TranslatableDataSet& dataSet, const QString& fieldNames)
{
    TranslateFieldsByValue(dataSet, fieldNames);
}

void TranslateAccountNames(TranslatableDataSet& dataSet, const QString& fieldNames)
{
    TranslateFieldsByValue(dataSet, fieldNames, QStringLiteral("现金,工商银行,零售账户"));
}

void TranslateSubjectNames(TranslatableDataSet& dataSet, const QString& fieldNames)
{
    TranslateFieldsByValue(dataSet, fieldNames,
                           QStringLiteral("固定资产,负债类,权益类,收入类,支出类,资产类,主营业收入,营业外收入,其他收入,"
                                          "主营业成本,费用支出,其他支出,流动资产,现金,银行存款,应收款,预付款,货币资金"));
}

void TranslateItemKindNames(TranslatableDataSet& dataSet, const QString& fieldNames)
{
    TranslateFieldsByValue(dataSet, fieldNames, QStringLiteral("收入类,支出类,对方垫付,我方垫付,自营费用"));
}

void TranslateAdminName(TranslatableDataSet& dataSet, const QString& fieldNames)
{
    TranslateFieldsByValue(dataSet, fieldNames, QStringLiteral("系统管理员"));
}

void TranslateFieldsWhere(TranslatableDataSet& dataSet, const QString& fieldNames, const QString& condition)
{
    if (!active(dataSet))
        return;
    const QStringList fields = presentFields(dataSet, fieldNames);
    Walk walk(dataSet);
    FilterKept kept(dataSet);
    if (!condition.isEmpty())
        dataSet.setFilter(kept.filtered() ? andOperand(kept.text()) + QStringLiteral(" and ") + andOperand(condition) : condition, true);
    for (int row = 0; row < dataSet.recordCount(); ++row)
        for (const QString& field : fields)
            dataSet.setDisplayText(row, field, Translate(dataSet.text(row, field)));
}

} // namespace lumora
