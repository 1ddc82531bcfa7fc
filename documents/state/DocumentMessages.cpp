/*
 * Builds the sentences as translated text, either from fixed parts or around a caption put between
 * brackets.
 */
#include "documents/state/DocumentMessages.h"

#include "framework/translation/Translate.h"

namespace lumora::documents {

QString CounterFailedText()
{
    return Translate("取单号") + Translate("失败") + Translate("！");
}

QString RequiredText(const QString& caption)
{
    // With nothing translated, a caption of 商品 gives 【商品】不能为空！.
    return TranslatePieces({QStringLiteral("【"), caption, QStringLiteral("】"), QStringLiteral("不能为空"), QStringLiteral("！")});
}

QString UnknownText(const QString& caption)
{
    return TranslatePieces({QStringLiteral("【"), caption, QStringLiteral("】"), QStringLiteral("不存在"), QStringLiteral("！")});
}

QString DateRequiredText()
{
    return Translate("开单日期不能为空！");
}

QString LinesRequiredText()
{
    return Translate("单据明细不能为空！");
}

} // namespace lumora::documents
