/*
 * Opens a declared report window under a fixed administrator and clock, then checks its footer
 * against a separately computed sum. The memory helpers work as a sequence: read VmRSS, reset the
 * peak, do the work, then read VmHWM and subtract the first reading.
 */
#include "bench/report/DeclaredWindows.h"

#include <QFile>

#include "platform/core/Currency.h"

namespace lumora::bench {

forms::FormContext AdministratorContext(db::Connection& c)
{
    forms::FormContext context;
    context.connection = &c;
    context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), QString::fromUtf8("系统管理员"), true};
    context.strClientRightFilter = QStringLiteral(" 1=1 ");
    return context;
}

std::unique_ptr<reports::TfrmDeclaredQuery> OpenDeclaredWindow(const forms::FormContext& context, const QString& className, QDate day)
{
    const reports::QueryDeclaration* declaration = reports::FindQueryDeclaration(className);
    auto window = std::make_unique<reports::TfrmDeclaredQuery>(context, *declaration);
    // The unique_ptr owns the window, so closing must not delete it as well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Set before show(), which already runs the first query and needs the clock at 09:00 of the
    // given day.
    window->serverTime = [day] { return QDateTime(day, QTime(9, 0)); };
    window->show();
    return window;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool FooterShowsSum(const reports::TfrmDeclaredQuery& window, const QString& field, double sum)
{
    // The sum goes through Currency first, so binary noise such as 0.30000000000000004 becomes 0.3
    // before the texts are compared.
    const grid::DataSetModel& model = *window.dbgReportModel;
    const int column = model.columnOfField(field);
    return model.footerText(column)
        == data::formatValue(data::FieldType::Double, Currency::fromDouble(sum).toDouble(), model.shownFormat(column));
}

double StatusMegabytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel writes kilobytes: "VmRSS:  20480 kB" yields 20480 / 1024 = 20. An absent key
    // yields 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

double RawMegabytes(data::DataSet& rows)
{
    double bytes = 0;
    const int fields = rows.fieldCount();
    for (int row = 0; row < rows.recordCount(); ++row) {
        for (int field = 0; field < fields; ++field) {
            const QVariant value = rows.valueAt(row, field);
            if (value.isNull())
                continue;
            // Text counts in UTF-8, so "个" adds 3 bytes; other types add a flat 8.
            bytes += value.typeId() == QMetaType::QString ? value.toString().toUtf8().size() : 8;
        }
    }
    return bytes / 1024 / 1024;
}

} // namespace lumora::bench
