#pragma once

#include <QString>

// The sentences every document kind answers with, made once (translated on an English screen).
namespace lumora::documents {

// "取单号失败！": the counter of the kind gave no number.
QString CounterFailedText();
// "【" + caption + "】" + "不能为空" + "！", each Chinese part translated.
QString RequiredText(const QString& caption);
// "【" + caption + "】" + "不存在" + "！", each Chinese part translated: a key naming no record.
QString UnknownText(const QString& caption);
// "开单日期不能为空！"
QString DateRequiredText();
// "单据明细不能为空！"
QString LinesRequiredText();

} // namespace lumora::documents
