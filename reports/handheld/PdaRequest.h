#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumora::reports {

// A handheld terminal sends one line per connection: the kind digit, the document number and
// CR LF, in GBK. Anything longer, holding control characters or not ended in time is refused.
constexpr int kPdaMaxLineBytes = 256;
constexpr int kPdaLineTimeoutMs = 5000;

enum class PdaLineState { Incomplete, Complete, TooLong, ControlCharacter };

struct PdaLine {
    PdaLineState state = PdaLineState::Incomplete;
    QByteArray line; // without CR LF, when complete
};

// Reads the request line from the bytes received so far. A line of more than kPdaMaxLineBytes
// bytes before its CR LF is too long; a byte below 0x20 or 0x7F other than the closing CR LF (a
// lone CR or LF included) is a control character.
PdaLine ReadPdaLine(const QByteArray& received);

// The line as text; no value for bytes that are not GBK.
std::optional<QString> DecodeGbk(const QByteArray& bytes);

// A document kind a terminal may ask for: the digit, the data numbers of header and lines, the
// document window whose template prints it, its table, its caption and its template files.
struct PdaDocumentKind {
    QChar digit;
    QString headerDataNo;
    QString lineDataNo;
    QString moduleNo;
    QString table;
    QString caption; // Chinese; the item of the print-style list
    QString templateStem;
    // Header columns holding a cost total besides CKPrice and CKAmount, masked with them.
    QStringList headerCostFields;

    // "CKMove.frf", or "CKMove_en.frf" for English (language 1).
    QString templateFile(int language) const;
};

const std::vector<PdaDocumentKind>& PdaDocumentKinds();
const PdaDocumentKind* FindPdaDocumentKind(QChar digit);
// The kind of a print-style item, given as written or translated.
const PdaDocumentKind* FindPdaDocumentKindByCaption(const QString& text);

} // namespace lumora::reports
