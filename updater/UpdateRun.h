#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

#include "updater/Prompter.h"

namespace lumora::updater {

// The program folder held by one run of the update program from its start to its end, through a
// lock file in the folder: a second run on the folder finds it held. A lock no living run holds is
// taken over: that of a run that was killed, its process being gone, also when it was killed (or the
// power cut) before it wrote the file, and also one this user may not open or rewrite. A run that
// lives keeps it however long it takes.
class UpdateRun {
public:
    explicit UpdateRun(const QString& programFolder);
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    // True when this run holds the folder.
    bool held() const { return m_lock.isLocked(); }
    // Why it does not: LockFailedError while another run holds it, or while a lock file no living
    // run holds cannot be removed (stuck() names it).
    QLockFile::LockError error() const { return m_lock.error(); }
    // The lock file (or the guard of its removal) that no living run holds but that cannot be
    // removed, with the reason; empty otherwise.
    const QString& stuck() const { return m_stuck; }
    // The lock file's name in the program folder; no file of an update may take it.
    static QString lockName();

private:
    QLockFile m_lock;
    QString m_stuck;
};

// The start of the update program on its folder. The folder is taken for the whole run; while
// another run holds it the user is told that an update is running and the result is null: the
// program ends, having touched nothing. Otherwise an update killed during its moves is put back
// (StagedInstall::recoverInterrupted, a failure shown), only now that no other run can be moving
// files, and the run is returned, to be held until the program ends.
std::unique_ptr<UpdateRun> StartRun(const QString& programFolder, Prompter& prompter);

} // namespace lumora::updater
