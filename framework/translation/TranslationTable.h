#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace lumora {

struct TranslationRow {
    QString chinese;
    QString english;
    bool isEmpty() const { return chinese.isEmpty() && english.isEmpty(); }
};

// The Chinese-English phrase table compiled into the program. The first builtInCount rows are the
// fixed table (empty rows included); the rows after them were added for texts the program shows
// that the fixed table lacks. A phrase listed twice is found at its first row.
class TranslationTable {
public:
    static constexpr int kBuiltInRows = 2216;

    // Parses the text of the table file; throws std::runtime_error naming the line of a fault.
    static TranslationTable parse(const QString& text);
    // The table built into the program.
    static const TranslationTable& builtIn();

    const std::vector<TranslationRow>& rows() const { return m_rows; }
    int builtInCount() const { return m_builtInCount; }
    // The column (0 Chinese, 1 English) of the first row whose Chinese text equals the phrase
    // exactly; nothing when no row matches or the column is unknown.
    std::optional<QString> find(const QString& chinese, int column) const;

private:
    std::vector<TranslationRow> m_rows;
    int m_builtInCount = 0;
    QHash<QString, int> m_firstRow;
};

} // namespace lumora
