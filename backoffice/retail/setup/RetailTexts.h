#pragma once

#include <QString>
#include <QVariant>

#include <exception>

#include "platform/db/DbError.h"

// Small helpers the retail windows share.
namespace lumora::retail {

// A UTF-8 literal of the source as a QString.
inline QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// The engine's reason of a failure, else the exception's text.
inline QString ErrorReason(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error))
        return dbError->errorText();
    return QString::fromUtf8(error.what());
}

// Null or only blanks.
inline bool IsBlank(const QVariant& value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

} // namespace lumora::retail
