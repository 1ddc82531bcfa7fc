#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "app/LumoraWindows.h"
#include "reports/templates/ReportPrintService.h"

using namespace lumora;

namespace {

// The program lists its registered window classes and ends, without a screen and without
// touching its home.
TEST(ListWindows, PrintsTheRegisteredClassesOneALineAndEnds)
{
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("LUMORA_HOME"), home.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMORA_PROGRAM), {QStringLiteral("--list-windows")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    reports::ReportPrintService print;
    shell::LumoraMainWindow shell({});
    app::AssembleLumora(shell, print);
    EXPECT_EQ(lines, shell.registry().classNames());
    for (const char* className : {"TfrmUserInfo", "TfrmSQLMade", "TfrmCreateAccount", "TfrmAbout", "TfrmSystemLog", "TfrmAccountObj"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(className))) << className;
    EXPECT_TRUE(QDir(home.path()).isEmpty()) << "nothing written, no database made";
}

} // namespace
