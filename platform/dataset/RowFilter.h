#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "platform/dataset/ColumnStore.h"
#include "platform/dataset/Field.h"

namespace lumora::data {

// A parsed filter text: comparisons of a field with Null, a quoted text or a number, joined by
// And/Or (And binds first) and grouped by parentheses, as the windows write them:
//   GoodsCode<>Null And GoodsNo<>Null
//   GoodsNo=Null or GoodsNo=''
//   SelectFlag=1
class RowFilter {
public:
    // Resolves field names to indexes and types; returns null for an empty text. Throws
    // DataSetError for a text that does not parse or names a missing field.
    static std::unique_ptr<RowFilter> parse(const QString& text,
                                            const std::function<const Field*(const QString&)>& findField);
    ~RowFilter();

    bool matches(const ColumnStore& rows, size_t row) const;
    // The values of a row by field index.
    bool matches(const std::vector<QVariant>& values) const;

    struct Node;

private:
    explicit RowFilter(std::unique_ptr<Node> root);
    std::unique_ptr<Node> m_root;
};

} // namespace lumora::data
