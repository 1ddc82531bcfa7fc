#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportTemplate.h"

namespace lumora::report {

// The data a print hands the engine: the one-row header source and the repeating line source
// (either may be absent), and the values of variables such as "操作员", "查询条件", "打印员".
// Names in templates: a bare name is looked up in the line source on data and group bands and in
// the header source elsewhere, then in the other; "Header.X" and "Lines.X" choose the source.
struct ReportInput {
    const ReportDataSource* header = nullptr;
    const ReportDataSource* lines = nullptr;
    QVariantMap variables;
    QString title; // the template's name, available as ReportTitle
};

// A laid-out page: items in millimetres from the paper's top-left corner.
struct PreparedItem {
    enum class Kind { Text, Line, Rect, Image, Bars };
    Kind kind = Kind::Text;
    QRectF rect;
    QLineF line;
    QString text;
    ReportFont font;
    int alignment = 0;
    bool wordWrap = false;
    bool frame = false;
    QColor color = Qt::black;
    QColor fill;
    double penWidth = 0.2;
    QImage image;
    std::vector<QRectF> bars;
};

struct PreparedPage {
    std::vector<PreparedItem> items;
    // The texts of the page, top to bottom, for checks and searches.
    QStringList texts() const;
};

struct PreparedReport {
    QSizeF pageSize; // millimetres, as printed
    QString title;
    std::vector<PreparedPage> pages;
    // Problems that did not stop the print (an unknown field, a barcode that cannot be encoded).
    QStringList warnings;
    int pageCount() const { return int(pages.size()); }
};

class ReportEngine {
public:
    explicit ReportEngine(ReportFunctionRegistry functions = ReportFunctionRegistry::standard());

    ReportFunctionRegistry& functions() { return m_functions; }
    const ReportFunctionRegistry& functions() const { return m_functions; }

    // Lays the template out over the data. Throws ReportError when a text or expression of the
    // template cannot be parsed.
    PreparedReport prepare(const ReportTemplate& report, const ReportInput& input) const;

private:
    ReportFunctionRegistry m_functions;
};

// The sort order named by a template's "StortStr" ("F1 ASC,F2 DESC"): row numbers of the line
// source in print order. Unknown fields and fields hidden from the operator are skipped.
std::vector<int> sortedRows(const ReportDataSource& source, const QString& sortText);

} // namespace lumora::report
