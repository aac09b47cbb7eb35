#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// A small publish/subscribe channel service: channels by name, text messages.
// A subscriber gets each message through a queued call on the thread of its
// receiver object, never inside Publish; after Unsubscribe (or once the
// receiver is destroyed) nothing more reaches it, not even a message
// published before. Any thread may publish.
class TEventBus
{
public:
    using Handler = std::function<void(const QString &message)>;

    static TEventBus &Instance();

    // Returns the subscription's id (never 0).
    int Subscribe(const QString &channel, QObject *receiver, Handler handler);
    void Unsubscribe(int id);
    void Publish(const QString &channel, const QString &message);

private:
    struct Subscription;
    struct State;
    TEventBus();
    std::shared_ptr<State> FState;
};
