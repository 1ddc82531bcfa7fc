#pragma once

#include <QString>

#include "documents/state/DocumentNames.h"

namespace lumora::test {

// The traits declared for the kind whose form name is `moduleNo`; a form no row declares has none
// but its name (a test's own document window).
inline documents::DocumentTraits DeclaredTraits(const QString& moduleNo)
{
    for (const documents::DocumentNames& names : documents::DeclaredDocuments()) {
        if (names.moduleNo == moduleNo)
            return names.traits;
    }
    documents::DocumentTraits traits;
    traits.moduleNo = moduleNo;
    return traits;
}

} // namespace lumora::test
