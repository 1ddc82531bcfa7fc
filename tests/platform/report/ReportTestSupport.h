#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportTemplate.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace lumora::test {

// Runs a command-line tool; no value when the tool is not installed.
std::optional<QString> runTool(const QString& program, const QStringList& arguments);

// A purchase order: a header row and `lines` goods lines (codes G001…, two categories).
void fillSampleOrder(report::MemoryDataSource& header, report::MemoryDataSource& lines, int lineCount);

// A band holding one text object over its whole height.
report::ReportBand textBand(report::BandKind kind, double height, const QString& text, double width = 190);

} // namespace lumora::test
