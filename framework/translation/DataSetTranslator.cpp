/*
 * Decides which field values of a dataset are to show in English and expresses that as filter
 * conditions; the dataset does the showing. The translators for particular names feed word lists
 * to TranslateFieldsByValue, which builds one condition per field and takes out texts that do not
 * fit. TranslateFieldsWhere instead joins a caller's condition with the filter in force.
 */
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
    return SessionLanguage() == LanguageEnglish && dataSet.isOpen() && !dataSet.isEmpty();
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

// A side of an And holding an Or keeps its own rows only inside parentheses.
QString andOperand(const QString& condition)
{
    static const QRegularExpression orWord(QStringLiteral("\\bor\\b"), QRegularExpression::CaseInsensitiveOption);
    return condition.contains(orWord) ? QLatin1Char('(') + condition + QLatin1Char(')') : condition;
}

QString joinAnd(const QString& left, const QString& right)
{
    // An empty side sets no limit, so the other is returned unchanged. "a or b" joined with "c"
    // gives "(a or b) and c"; without the parentheses the And would bind to b alone.
    if (left.isEmpty())
        return right;
    if (right.isEmpty())
        return left;
    return andOperand(left) + QStringLiteral(" and ") + andOperand(right);
}

// A comparison of the field with a text, in the filter syntax of the dataset.
QString comparison(const QString& field, const char* op, const QString& text)
{
    // Quotes inside the text are doubled so that they do not end the literal: O'Neil becomes
    // 'O''Neil'.
    return QLatin1Char('[') + field + QLatin1Char(']') + QLatin1String(op) + QLatin1Char('\'')
        + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Whether the English of a text fits the field; when it does not, the error box names the text.
bool fits(const TranslatableDataSet& dataSet, const QString& field, const QString& text)
{
    const int size = dataSet.fieldSize(field);
    // An English text of exactly the field's size still fits. A size of 0 or less ends the check
    // before anything is translated.
    if (size <= 0 || CodePageByteCount(Translate(text)) <= size)
        return true;
    ShowError(Translate("【") + text + Translate("】") + QStringLiteral(":") + Translate(QStringLiteral("错误")) + QStringLiteral(" . ")
              + Translate(QStringLiteral("请与系统管理员联系")) + QLatin1Char('.'));
    return false;
}

} // namespace

int CodePageByteCount(const QString& text)
{
    int bytes = 0;
    // Counts UTF-16 units: "A现金" is 1 + 2 + 2 = 5 bytes, and a character stored as a surrogate
    // pair counts 4.
    for (QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

void TranslateFieldValue(TranslatableDataSet& dataSet, int row, const QString& field)
{
    if (SessionLanguage() != LanguageEnglish)
        return;
    // Neither the open state nor the row number is checked here, so the caller must pass a valid
    // row.
    const QString value = dataSet.text(row, field);
    if (!value.isEmpty() && fits(dataSet, field, value))
        dataSet.showTranslated(field, comparison(field, "=", value));
}

void TranslateFieldsByValue(TranslatableDataSet& dataSet, const QString& fieldNames, const QString& values)
{
    if (!active(dataSet))
        return;
    // Unlike the field names, the values are not trimmed, so a space after a comma becomes part of
    // the value.
    const QStringList listed = values.isEmpty() ? QStringList() : values.split(QLatin1Char(','));
    for (const QString& field : presentFields(dataSet, fieldNames)) {
        QStringList shown;
        for (const QString& value : listed)
            shown << comparison(field, "=", value);
        // Without a value list this is empty, which means every row.
        QString rows = shown.join(QStringLiteral(" or "));
        if (dataSet.fieldSize(field) > 0) {
            QStringList refused;
            for (int row = 0; row < dataSet.recordCount(); ++row) {
                const QString text = dataSet.text(row, field);
                // fits comes before the duplicate check, so its error box appears for each such
                // row while the exclusion is added once. With a,b listed and b too long, the
                // condition becomes ([K]='a' or [K]='b') and [K]<>'b'.
                if ((listed.isEmpty() || listed.contains(text)) && !fits(dataSet, field, text) && !refused.contains(text)) {
                    refused << text;
                    rows = joinAnd(rows, comparison(field, "<>", text));
                }
            }
        }
        dataSet.showTranslated(field, rows);
    }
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
    TranslateFieldsByValue(dataSet, fieldNames, SubjectNameList());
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
    // The filter is copied as text at this moment; a later change of filter does not alter the
    // condition.
    const QString rows = joinAnd(dataSet.isFiltered() ? dataSet.filterText() : QString(), condition);
    for (const QString& field : presentFields(dataSet, fieldNames))
        dataSet.showTranslated(field, rows);
}

} // namespace lumora
