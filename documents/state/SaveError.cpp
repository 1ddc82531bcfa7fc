/*
 * Turns the exception that ended a failed operation into one translated sentence, choosing the
 * reason by the exception's dynamic type.
 */
#include "documents/state/SaveError.h"

#include "documents/state/DocumentState.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbError.h"

namespace lumora::documents {

QString SaveErrorText(const std::exception& error)
{
    QString reason;
    if (const auto* refused = dynamic_cast<const DocumentRefused*>(&error)) {
        reason = Translate(refused->text());
    } else if (const auto* db = dynamic_cast<const db::DbException*>(&error)) {
        if (db->kind() == db::DbErrorKind::UniqueViolation)
            reason = TranslatePieces({QStringLiteral("【"), QStringLiteral("单号"), QStringLiteral("】"), QStringLiteral("已存在")}) + QStringLiteral(".");
        else
            reason = Translate(db->errorText());
    } else {
        // Any other exception gives its what() text, which is decoded as UTF-8 and shown
        // untranslated, so the throwing code must supply it in that encoding.
        reason = QString::fromUtf8(error.what());
    }
    return Translate("保存失败") + Translate("！") + Translate("出错原因") + Translate("：") + reason;
}

} // namespace lumora::documents
