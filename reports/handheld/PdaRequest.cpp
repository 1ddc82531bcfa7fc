/*
 * Turns the raw bytes a terminal sends into a checked line of text and finds the document kind it
 * names. Bytes go first through the framing check, then the GBK decoding; the kind is then looked
 * up by digit, or by caption when the choice comes from a list. Both lookups walk one fixed table
 * and give null when nothing matches.
 */
#include "reports/handheld/PdaRequest.h"

#include <QStringDecoder>

#include "framework/translation/Translate.h"

namespace lumora::reports {

PdaLine ReadPdaLine(const QByteArray& received)
{
    for (qsizetype i = 0; i < received.size(); ++i) {
        const auto byte = static_cast<unsigned char>(received.at(i));
        if (byte == '\r') {
            // The LF may still be on its way, so a CR at the end of the bytes means incomplete,
            // not refused.
            if (i + 1 == received.size())
                return {};
            if (received.at(i + 1) == '\n')
                return {PdaLineState::Complete, received.left(i)};
            return {PdaLineState::ControlCharacter, {}};
        }
        // Tested after the CR, so 256 bytes followed by CR LF still pass, while a 257th byte other
        // than CR is too long.
        if (i >= kPdaMaxLineBytes)
            return {PdaLineState::TooLong, {}};
        if (byte < 0x20 || byte == 0x7F)
            return {PdaLineState::ControlCharacter, {}};
    }
    return {};
}

std::optional<QString> DecodeGbk(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end an error instead of being held back for a
    // next call.
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    // GBK has no replacement character: one in the text stands for bytes that were not GBK.
    if (decoder.hasError() || text.contains(QChar::ReplacementCharacter))
        return std::nullopt;
    return text;
}

QString PdaDocumentKind::templateFile(int language) const
{
    return templateStem + (language == 1 ? QStringLiteral("_en.frf") : QStringLiteral(".frf"));
}

const std::vector<PdaDocumentKind>& PdaDocumentKinds()
{
    // Built once and never changed, so the pointers the lookups return stay valid.
    static const std::vector<PdaDocumentKind> kinds{
        {QLatin1Char('1'), QStringLiteral("SQLCKXSCheck"), QStringLiteral("SQLCKXSCheckeDetail"), QStringLiteral("frmCKXSOrder"),
         QStringLiteral("CKXSCheck"), QStringLiteral("销售出库单"), QStringLiteral("CKXSCheck")},
        {QLatin1Char('2'), QStringLiteral("SQLCKMove"), QStringLiteral("SQLCKMoveDetail"), QStringLiteral("frmCKMove"),
         QStringLiteral("CKMove"), QStringLiteral("调拨单"), QStringLiteral("CKMove")},
        {QLatin1Char('3'), QStringLiteral("SQLCKCheck"), QStringLiteral("SQLCKCheckeDetail"), QStringLiteral("frmCKCheck"),
         QStringLiteral("CKCheck"), QStringLiteral("盘点单"), QStringLiteral("CKCheck"), {QStringLiteral("Amount")}},
    };
    return kinds;
}

const PdaDocumentKind* FindPdaDocumentKind(QChar digit)
{
    for (const PdaDocumentKind& kind : PdaDocumentKinds())
        if (kind.digit == digit)
            return &kind;
    return nullptr;
}

const PdaDocumentKind* FindPdaDocumentKindByCaption(const QString& text)
{
    for (const PdaDocumentKind& kind : PdaDocumentKinds())
        if (text == kind.caption || text == Translate(kind.caption))
            return &kind;
    return nullptr;
}

} // namespace lumora::reports
