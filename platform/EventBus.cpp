#include "platform/EventBus.h"

#include <QList>
#include <QMetaObject>
#include <mutex>

struct TEventBus::Subscription
{
    int id = 0;
    QString channel;
    QObject *receiver = nullptr;
    Handler handler;
    // Held while a message is posted or handled and while the subscriber
    // leaves: once the leave is done nothing is posted to the receiver and
    // nothing queued reaches the handler. Recursive: a handler may leave.
    std::recursive_mutex lock;
    bool active = true;
};

struct TEventBus::State
{
    std::mutex lock;
    int nextId = 1;
    QList<std::shared_ptr<Subscription>> subscriptions;
};

TEventBus::TEventBus() : FState(std::make_shared<State>()) {}

TEventBus &TEventBus::Instance()
{
    static TEventBus bus;
    return bus;
}

int TEventBus::Subscribe(const QString &channel, QObject *receiver, Handler handler)
{
    auto s = std::make_shared<Subscription>();
    s->channel = channel;
    s->receiver = receiver;
    s->handler = std::move(handler);
    // A receiver destroyed without leaving gets nothing more posted.
    QObject::connect(receiver, &QObject::destroyed, [s] {
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        s->active = false;
    });
    std::lock_guard<std::mutex> guard(FState->lock);
    s->id = FState->nextId++;
    FState->subscriptions.append(s);
    return s->id;
}

void TEventBus::Unsubscribe(int id)
{
    std::shared_ptr<Subscription> left;
    {
        std::lock_guard<std::mutex> guard(FState->lock);
        for (qsizetype i = 0; i < FState->subscriptions.size(); ++i)
            if (FState->subscriptions[i]->id == id) {
                left = FState->subscriptions.takeAt(i);
                break;
            }
    }
    if (!left)
        return;
    std::lock_guard<std::recursive_mutex> guard(left->lock);
    left->active = false;
}

void TEventBus::Publish(const QString &channel, const QString &message)
{
    QList<std::shared_ptr<Subscription>> targets;
    {
        std::lock_guard<std::mutex> guard(FState->lock);
        for (const auto &s : FState->subscriptions)
            if (s->channel == channel)
                targets.append(s);
    }
    for (const auto &s : targets) {
        std::lock_guard<std::recursive_mutex> guard(s->lock);
        if (!s->active)
            continue;
        // The receiver as context: a call still queued when it is destroyed is dropped.
        QMetaObject::invokeMethod(
            s->receiver,
            [s, message] {
                std::lock_guard<std::recursive_mutex> guard(s->lock);
                if (s->active)
                    s->handler(message);
            },
            Qt::QueuedConnection);
    }
}
