#include "framework/session/Scramble.h"

namespace lumora {

namespace {

// Two orders of the same 66 characters, so that the mapping is a permutation and has an inverse.
constexpr char kPlain[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%";
constexpr char kScrambled[] = "TBLa4hyiXvWRremUAQnZoMGDcflY95O37NpPz$jt2bsIE%V!qJHKF1x0Cgd#k86uSw";
static_assert(sizeof(kPlain) == 67 && sizeof(kScrambled) == 67);

QString mapText(const QString& text, const char* from, const char* to)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() > 127)
            continue;
        for (int i = 0; i < 66; ++i) {
            if (from[i] == c.toLatin1()) {
                c = QLatin1Char(to[i]);
                break;
            }
        }
    }
    return out;
}

} // namespace

QString ScrambleText(const QString& text)
{
    return mapText(text, kPlain, kScrambled);
}

QString UnscrambleText(const QString& text)
{
    return mapText(text, kScrambled, kPlain);
}

} // namespace lumora
