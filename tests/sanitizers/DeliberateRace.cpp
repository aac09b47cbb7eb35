// Built only under ThreadSanitizer: a plain int raced on purpose, so a run
// shows that the suppressions still let a race in our own code through.
// The argument picks the pair: worker-timer, worker-thread or timer-thread
// (a QThread worker, a QTimer handler on the main thread, a std::thread).
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

int DeliberateRaceCounter = 0; // no lock, no atomic: the fault under test

class DeliberateRaceWorker : public QThread
{
protected:
    void run() override
    {
        for (int i = 0; i < 100000; ++i)
            ++DeliberateRaceCounter;
    }
};

void DeliberateRaceFromThread()
{
    for (int i = 0; i < 100000; ++i)
        ++DeliberateRaceCounter;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const char *pair = argc > 1 ? argv[1] : "worker-timer";
    const bool worker = std::strstr(pair, "worker") != nullptr;
    const bool timer = std::strstr(pair, "timer") != nullptr;
    const bool thread = std::strstr(pair, "thread") != nullptr;

    DeliberateRaceWorker w;
    std::thread t;
    if (worker)
        w.start();
    if (thread)
        t = std::thread(DeliberateRaceFromThread);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (timer) {
            for (int i = 0; i < 1000; ++i)
                ++DeliberateRaceCounter;
        }
        if (++ticks >= 50)
            app.quit();
    });
    tick.start(1);
    app.exec();
    w.wait();
    if (t.joinable())
        t.join();
    std::printf("counter %d\n", DeliberateRaceCounter);
    return 0;
}
