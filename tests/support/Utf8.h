#pragma once

#include <QString>

namespace lumora::test {

// The tests' sources are UTF-8: their Chinese literals read with this.
inline QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace lumora::test
