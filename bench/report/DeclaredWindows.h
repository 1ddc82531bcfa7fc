#pragma once

#include <QDate>
#include <QString>

#include <chrono>
#include <memory>

#include "framework/forms/FormContext.h"
#include "reports/queries/TfrmDeclaredQuery.h"

namespace lumora::bench {

// What the benchmarks of the declared query windows share: the operator they open a window as, the
// window opened as the menu opens it, and the process's memory as /proc reports it.

// The administrator of the account set on a connection.
forms::FormContext AdministratorContext(db::Connection& c);

// The declared window of a class, shown as the menu shows it (so it runs its first query), on a
// day of the server's clock.
std::unique_ptr<reports::TfrmDeclaredQuery> OpenDeclaredWindow(const forms::FormContext& context, const QString& className, QDate day);

double SecondsSince(std::chrono::steady_clock::time_point start);

// True when the window's footer of the field shows the statement's sum, as a total is shown
// (four decimals, in the column's format).
bool FooterShowsSum(const reports::TfrmDeclaredQuery& window, const QString& field, double sum);

// A line of /proc/self/status in megabytes ("VmRSS:", "VmHWM:").
double StatusMegabytes(const char* key);
// Starts the peak resident size (VmHWM) again from the present size.
void ResetPeak();
// The raw values the rows hold: 8 bytes a number, a text's UTF-8 bytes, Null nothing.
double RawMegabytes(data::DataSet& rows);

} // namespace lumora::bench
