/*
 * Passes word of a changed table to the windows that subscribed to it. announce either delivers at
 * once, before it returns, or, while a Suspend guard lives, gathers topics and sources for the
 * last guard to deliver. The hub must outlive its guards, which hold a reference to it.
 */
#include "framework/windows/RefreshHub.h"

#include <QObject>

#include <algorithm>
#include <utility>

namespace lumora::windows {

void RefreshHub::subscribe(QObject* receiver, const QStringList& topics, std::function<void()> reopen)
{
    if (!receiver || !reopen || topics.isEmpty())
        return;
    QSet<QString> lower;
    // Lowered here and in announce, since the sets are compared exactly.
    for (const QString& topic : topics)
        lower.insert(topic.toLower());
    m_subscriptions.append({receiver, lower, std::move(reopen), ++m_nextId});
}

void RefreshHub::unsubscribe(QObject* receiver)
{
    m_subscriptions.removeIf([receiver](const Subscription& s) { return s.receiver == receiver; });
}

void RefreshHub::announce(const QString& topic, const QObject* source)
{
    if (m_suspended > 0) {
        m_pending.insert(topic.toLower());
        // Sources are gathered beside the topics, not paired with them, so deliver skips them for
        // the whole batch.
        if (source)
            m_pendingSources.insert(source);
        return;
    }
    deliver({topic.toLower()}, source ? QSet<const QObject*>{source} : QSet<const QObject*>{});
}

void RefreshHub::deliver(const QSet<QString>& topics, const QSet<const QObject*>& sources)
{
    m_subscriptions.removeIf([](const Subscription& s) { return s.receiver.isNull(); });
    // A reopen may subscribe, unsubscribe or announce in turn, so the due subscriptions are
    // taken first.
    QList<int> due;
    // Ids are noted instead of pointers or positions, which a change to the list during a reopen
    // would make invalid.
    for (const Subscription& s : std::as_const(m_subscriptions)) {
        if (s.topics.intersects(topics) && !sources.contains(s.receiver.data()))
            due.append(s.id);
    }
    for (int id : due) {
        const auto it = std::find_if(m_subscriptions.cbegin(), m_subscriptions.cend(), [id](const Subscription& s) { return s.id == id; });
        if (it == m_subscriptions.cend() || it->receiver.isNull())
            continue;
        // Runs a copy, because a reopen that unsubscribes its own receiver destroys the stored
        // function while it is still running.
        const std::function<void()> reopen = it->reopen;
        reopen();
    }
}

RefreshHub::Suspend::Suspend(RefreshHub& hub)
    : m_hub(hub)
{
    ++m_hub.m_suspended;
}

RefreshHub::Suspend::~Suspend()
{
    // Guards may nest; an inner one only lowers the count.
    if (--m_hub.m_suspended > 0 || m_hub.m_pending.isEmpty())
        return;
    // Emptied before delivery, so a guard made inside a reopen starts with a clean batch and does
    // not deliver these topics again.
    const QSet<QString> topics = std::exchange(m_hub.m_pending, {});
    const QSet<const QObject*> sources = std::exchange(m_hub.m_pendingSources, {});
    m_hub.deliver(topics, sources);
}

} // namespace lumora::windows
