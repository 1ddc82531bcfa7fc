#pragma once

#include <QList>
#include <QString>

namespace lumora::updater {

// A process whose executable lies in the program folder tree.
struct RunningProgram {
    qint64 pid = 0;
    // Full path of the executable, as the system resolves it.
    QString executable;

    bool operator==(const RunningProgram&) const = default;
};

// The processes running an executable below folder, found through /proc by the full path of their
// executable, so a program of the same name in another installation is never listed. This process
// is left out. Processes of other users whose executable cannot be read are not seen.
QList<RunningProgram> CollectRunningExes(const QString& folder);

// Ends the listed processes: asks each to terminate, waits up to waitMs for them to go, kills those
// still there and waits again, then scans the folder once more. Returns what still runs from the
// folder (empty when every program has ended). A process is signalled only while its executable is
// still the listed one, so a recycled process id is never hit.
QList<RunningProgram> KillListedProcesses(const QString& folder, const QList<RunningProgram>& programs, int waitMs = 5000);

} // namespace lumora::updater
