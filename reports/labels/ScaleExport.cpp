/*
 * Turns a list of goods into the import file of a scale. ValidateScaleCodes looks over the codes
 * before an export, ScaleFormats supplies the makers with their file endings, and WriteScaleFile
 * takes the rows one at a time through ScaleRecord, which lays a goods out as the maker's line or
 * refuses it with a reason. One refusal or file error ends the whole export. ScaleRecord repeats
 * the code check, so it does not depend on ValidateScaleCodes having run.
 */
#include "reports/labels/ScaleExport.h"

#include <QSaveFile>

#include <cmath>

#include "framework/translation/Translate.h"
#include "reports/labels/LabelList.h"

namespace lumora::reports {

namespace {

const QString kTextFilter = QStringLiteral("Text files (*.txt)");

// The price in whole cents, from its 4 stored decimals, half away from zero (0.29 is 29, not the
// 28.999… of a floating-point product).
qint64 Cents(double price)
{
    // Rounds twice: llround first takes off the binary error, then half a cent is added. 1.005
    // becomes 10050, then 10100 / 100 = 101. The added 50 takes the sign of the price because
    // integer division cuts toward zero: -1.005 gives -101.
    const qint64 tenThousandths = std::llround(price * 10000);
    return (tenThousandths + (tenThousandths >= 0 ? 50 : -50)) / 100;
}

QString Padded(qint64 value, int width)
{
    // The width is a minimum: 1234 at width 7 gives 0001234, but a longer number keeps all its
    // digits. The range check in ScaleRecord is what holds the fixed width.
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

} // namespace

const QList<ScaleFormat>& ScaleFormats()
{
    // Built on the first call and kept for the rest of the run, so the references handed out by
    // FormatOf stay valid. The first entry is also the fallback there.
    static const QList<ScaleFormat> formats = {
        {ScaleMaker::Tuoliduo, QString::fromUtf8("托利多"), kTextFilter, QStringLiteral("txt"), true},
        {ScaleMaker::Dingjian, QString::fromUtf8("顶尖"), QStringLiteral("Files (*.csv)"), QStringLiteral("csv"), true},
        {ScaleMaker::DigiSm80, QStringLiteral("DIGI SM-80"), QStringLiteral("Files (*.scl)"), QStringLiteral("scl"), true},
        {ScaleMaker::Taihang, QString::fromUtf8("太航"), kTextFilter, QStringLiteral("txt"), true},
        {ScaleMaker::Shitian, QString::fromUtf8("石田"), kTextFilter, QStringLiteral("txt"), true},
        {ScaleMaker::Dahua, QString::fromUtf8("大华"), kTextFilter, QStringLiteral("txt"), false},
    };
    return formats;
}

const ScaleFormat& FormatOf(ScaleMaker maker)
{
    for (const ScaleFormat& format : ScaleFormats()) {
        if (format.maker == maker)
            return format;
    }
    // A maker absent from the table gets the first entry, so a caller has a format to read in
    // either case.
    return ScaleFormats().front();
}

std::optional<ScaleMaker> ScaleMakerOfEntry(const QString& entry)
{
    for (const ScaleFormat& format : ScaleFormats()) {
        if (format.entry == entry)
            return format.maker;
    }
    return std::nullopt;
}

QString NoRecordFormatReason(ScaleMaker maker)
{
    return TranslatePieces({QStringLiteral("【"), FormatOf(maker).entry, QStringLiteral("】"), QStringLiteral("没有电子秤导出格式")});
}

ScaleCodeCheck ValidateScaleCodes(const data::DataSet& list)
{
    ScaleCodeCheck check;
    const int codeField = list.fieldIndex(QStringLiteral("GoodsCode"));
    for (int row = 0; row < list.recordCount(); ++row) {
        const QString code = list.valueAt(row, codeField).toString();
        // The first bad row ends the check, and length is tested before digits: "12a" is reported
        // for its length, "1234a" for its letter.
        if (code.size() != 5) {
            check.message = code + QLatin1Char(' ') + Translate("长度不为5位，不能导出！");
            return check;
        }
        if (!IsAllDigits(code)) {
            check.message = code + QLatin1Char(' ') + Translate("必须是数字");
            return check;
        }
    }
    check.ok = list.recordCount() > 0;
    return check;
}

std::optional<QString> ScaleRecord(ScaleMaker maker, int serial, const ScaleGoods& goods, QString* error)
{
    const auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::optional<QString>();
    };
    const ScaleFormat& format = FormatOf(maker);
    if (!format.hasRecords)
        return refuse(NoRecordFormatReason(maker));
    const QString& c = goods.code;
    if (c.size() != 5 || !IsAllDigits(c))
        return refuse(Translate("电子秤货品代码只能用数字编码") + QLatin1Char('.'));
    const QString& n = goods.name;
    const qint64 cents = Cents(goods.price);
    const bool fixedWidth = maker == ScaleMaker::Dingjian || maker == ScaleMaker::DigiSm80;
    // "00000.00" without its point: 7 digits hold 0 to 99999.99 and nothing else.
    if (fixedWidth && (cents < 0 || cents > 9999999))
        return refuse(JoinPhrases({Translate("【"), c + QLatin1Char(' ') + n, Translate("】"), Translate("售价超出电子秤的范围")}));
    const QString p7 = Padded(cents, 7);
    // For a price of 12.34, cents is 1234, p7 is 0001234 and p5 is 00012: p5 holds the whole units
    // and drops the cents.
    const QString p5 = Padded(cents / 100, 5);
    const QString text = PlainPriceText(goods.price);
    switch (maker) {
    case ScaleMaker::Tuoliduo:
        return c + QLatin1Char(',') + c + QStringLiteral(",0,") + text + QStringLiteral(",0,0,0,0,0,0,0,0,0,") + n + QLatin1Char(',');
    case ScaleMaker::Dingjian:
        return QString::number(serial) + QLatin1Char(',') + n + QStringLiteral(",0,") + c + QStringLiteral(",0,") + p7
            + QStringLiteral(",4,0,0.000,0,0,0.000,0,0,0,0,0,0,0");
    case ScaleMaker::DigiSm80:
        return QLatin1Char('0') + c + p7 + QStringLiteral("01") + QStringLiteral("39") + c + p5 + QStringLiteral("0")
            + QStringLiteral("000") + n + QStringLiteral("@ @");
    case ScaleMaker::Taihang:
        return c + QStringLiteral(",39") + c + QLatin1Char(',') + n + QLatin1Char(',') + text
            + QStringLiteral(",0,0,0,0,0,22,0,0,0,0,0,????????");
    case ScaleMaker::Shitian:
        return c + QStringLiteral(",0,39,") + QString::number(cents) + QStringLiteral(",0,") + c + QStringLiteral(",2,") + n;
    // Turned away by the hasRecords test above; the case keeps the switch complete.
    case ScaleMaker::Dahua:
        break;
    }
    return std::nullopt;
}

ScaleFileResult WriteScaleFile(ScaleMaker maker, const QString& fileName, const data::DataSet& list)
{
    ScaleFileResult result;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = fileName + QStringLiteral(": ") + file.errorString();
        return result;
    }
    const int code = list.fieldIndex(QStringLiteral("GoodsCode"));
    const int name = list.fieldIndex(QStringLiteral("GoodsName"));
    const int price = list.fieldIndex(QStringLiteral("SRefPrice"));
    for (int row = 0; row < list.recordCount(); ++row) {
        const ScaleGoods goods{list.valueAt(row, code).toString(), list.valueAt(row, name).toString(), list.valueAt(row, price).toDouble()};
        // The serial counts from 1, so row 0 gets 1. A refusal leaves its reason in result.error,
        // and cancelWriting discards the records already written.
        const std::optional<QString> record = ScaleRecord(maker, row + 1, goods, &result.error);
        if (!record) {
            file.cancelWriting();
            return result;
        }
        // The scale programs read a carriage return before the text file's own line end.
        file.write(EncodeGbk(*record + QStringLiteral("\r\r\n")));
    }
    // The result of each write is not tested in the loop: QSaveFile remembers a failed write and
    // makes commit fail here.
    if (!file.commit()) {
        result.error = fileName + QStringLiteral(": ") + file.errorString();
        return result;
    }
    result.ok = true;
    result.records = list.recordCount();
    return result;
}

} // namespace lumora::reports
