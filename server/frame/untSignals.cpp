/*
 * Carries a termination signal out of handler context into the Qt event loop. The handler writes
 * the signal number as one byte to a pipe, and the notifier on the read end calls Read, which
 * passes it to the callback. The pipe and the counter are process-wide because a signal handler is
 * given no object, so the constructor throws while another instance holds the pipe.
 */
#include "server/frame/untSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/Exceptions.h"

namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

int GPipe[2] = {-1, -1};
std::atomic<int> GReceived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free counter");

extern "C" void OnTerminationSignal(int sig)
{
    // The signal is blocked while its own handler runs, so the raised one stays pending and ends
    // the process when the handler returns.
    if (GReceived.fetch_add(1) > 0) {
        // Already ending: this one is not waited for.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    // The interrupted code may be about to look at errno, which write can change.
    const int saved = errno;
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(GPipe[1], &c, 1);
    errno = saved;
}

} // namespace

TTerminationSignals::TTerminationSignals(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent), FOnSignal(std::move(onSignal))
{
    if (GPipe[0] >= 0)
        throw Exception(QStringLiteral("Termination signals are already handled"));
    if (::pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw Exception(QStringLiteral("pipe2 failed: %1").arg(errno));
    GReceived = 0;
    FNotifier = new QSocketNotifier(GPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { Read(); });
    struct sigaction sa{};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : Signals)
        ::sigaction(sig, &sa, nullptr);
}

TTerminationSignals::~TTerminationSignals()
{
    // Defaults come back before the pipe is closed, so a later signal does not start a handler
    // that writes to a closed descriptor.
    for (int sig : Signals)
        ::signal(sig, SIG_DFL);
    delete FNotifier;
    for (int &fd : GPipe) {
        ::close(fd);
        fd = -1;
    }
}

void TTerminationSignals::Read()
{
    char c = 0;
    while (::read(GPipe[0], &c, 1) == 1) {
        if (FOnSignal)
            FOnSignal(int(uint8_t(c)));
    }
}
