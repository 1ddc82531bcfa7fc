/*
 * Switches Qt's global hash seed to its fixed, deterministic value.
 */
#include "platform/core/Hashing.h"

#include <QHashSeed>

namespace lumora {

void UseUnsaltedHashes()
{
    QHashSeed::setDeterministicGlobalSeed();
}

} // namespace lumora
