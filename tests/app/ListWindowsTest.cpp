/*
 * Runs the built program with --list-windows and compares its output with a shell assembled in the
 * test, then checks that the document types lead to windows registered in such a shell.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "app/LumoraWindows.h"
#include "reports/base/OrderForms.h"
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
    // With the platform choice and both display variables gone, a program that needed a screen
    // would fail here. The rest of the environment is kept.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("LUMORA_HOME"), home.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMORA_PROGRAM), {QStringLiteral("--list-windows")});
    // Gives false on a timeout of 30 seconds or a failed start, and then there is no exit code
    // worth reading.
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The newline after the last name would otherwise yield an empty entry: "A\nB\n" becomes A and
    // B.
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    reports::ReportPrintService print;
    shell::LumoraMainWindow shell({});
    app::AssembleLumora(shell, print);
    // List equality also compares order, so the program has to print the names in registry order.
    EXPECT_EQ(lines, shell.registry().classNames());
    // Comparing two lists alone would pass if both lacked a window; these names must be there.
    for (const char* className : {"TfrmUserInfo", "TfrmSQLMade", "TfrmCreateAccount", "TfrmAbout", "TfrmSystemLog", "TfrmAccountObj"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(className))) << className;
    EXPECT_TRUE(QDir(home.path()).isEmpty()) << "nothing written, no database made";
}

// Every document-type name of the all-documents query opens a registered document window; the
// production documents' windows may still be missing while they land.
TEST(ListWindows, EveryDocumentTypeOpensARegisteredWindow)
{
    reports::ReportPrintService print;
    shell::LumoraMainWindow shell({});
    app::AssembleLumora(shell, print);
    const QStringList registered = shell.registry().classNames();
    const QStringList production = {QStringLiteral("TfrmSCMPlan"), QStringLiteral("TfrmSCManuOrder"), QStringLiteral("TfrmSCTakeMaterial"),
                                    QStringLiteral("TfrmReturnMaterial"), QStringLiteral("TfrmSCInStoreOrder")};
    const QStringList names = reports::DocumentTypeNames();
    ASSERT_EQ(names.size(), 29);
    for (const QString& name : names) {
        const QString window = reports::DocumentWindowOfTypeName(name);
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(window.isEmpty());
        // A production window is excused only from being registered; its type name must still map
        // to a window class.
        if (!production.contains(window)) {
            EXPECT_TRUE(registered.contains(window)) << window.toStdString();
        }
    }
}

} // namespace
