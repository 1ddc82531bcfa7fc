// Approves one test document and stays inside the open transaction until it is killed: the
// program a test kills in the middle of an approval.
//   roundtrip_approver sqlite <file> <number>
//   roundtrip_approver postgres <host> <port> <database> <number>
#include <QCoreApplication>
#include <QThread>

#include <cstdio>

#include "tests/documents/postings/roundtrip/TestDocument.h"

using namespace lumora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    db::ConnectionParams params;
    QString orderNo;
    if (args.size() == 4 && args[1] == QStringLiteral("sqlite")) {
        params = db::ConnectionParams::sqliteFile(args[2]);
        orderNo = args[3];
    } else if (args.size() == 6 && args[1] == QStringLiteral("postgres")) {
        params = db::ConnectionParams::postgres(args[2], args[3].toInt(), args[4], QStringLiteral("adm"), QStringLiteral("admpsw"));
        orderNo = args[5];
    } else {
        std::fprintf(stderr, "usage: roundtrip_approver sqlite <file> <number> | postgres <host> <port> <database> <number>\n");
        return 2;
    }
    db::Connection connection(params, QStringLiteral("killed"));
    if (!connection.open())
        return 3;
    const documents::Postings approve = test::TestPostingApprove();
    test::RunTestPostingStep(connection, orderNo, [&](const documents::PostingContext& context, data::DataSet& header,
                                                      data::DataSet& lines) {
        approve(context, header, lines);
        std::printf("posted\n");
        std::fflush(stdout);
        QThread::sleep(120);
    });
    return 1;
}
