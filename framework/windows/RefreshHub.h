#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace lumora::windows {

// Open lists follow the commits of other windows: a window announces the table (or kind of
// record) it changed after its commit, and every list subscribed to it reopens. While a
// Suspend guard is alive announcements are gathered, and each subscriber reopens once when the
// last guard goes.
class RefreshHub {
public:
    // Calls `reopen` after every announcement of one of the topics (compared without regard to
    // case) for as long as `receiver` lives; once for a batch that announced several of them.
    void subscribe(QObject* receiver, const QStringList& topics, std::function<void()> reopen);
    void unsubscribe(QObject* receiver);
    // Every subscriber of the topic reopens, except `source`: the window that made the change
    // shows it as it sees fit.
    void announce(const QString& topic, const QObject* source = nullptr);

    class Suspend {
    public:
        explicit Suspend(RefreshHub& hub);
        ~Suspend();
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;

    private:
        RefreshHub& m_hub;
    };

private:
    struct Subscription {
        QPointer<QObject> receiver;
        QSet<QString> topics; // lower case
        std::function<void()> reopen;
        int id = 0;
    };
    void deliver(const QSet<QString>& topics, const QSet<const QObject*>& sources);

    QList<Subscription> m_subscriptions;
    QSet<QString> m_pending;
    QSet<const QObject*> m_pendingSources;
    int m_suspended = 0;
    int m_nextId = 0;
};

} // namespace lumora::windows
