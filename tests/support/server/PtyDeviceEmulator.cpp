/*
 * Plays a cash register at the far end of a pseudo-terminal. One thread polls the terminal and a
 * stop pipe and hands the first byte of a frame to the handler of the chosen protocol, which reads
 * the rest, checks it, executes the command and sends or schedules the framed answer. Tests steer
 * it through atomic fault switches, whose counts are used up as frames are handled. The lock
 * guards the command log and the stored answers, while the protocol state belongs to the thread.
 */
#include "support/server/PtyDeviceEmulator.h"

#include "shared/Crc16.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "server/protocols/PrinterProtocol1.h"
#include "server/protocols/PrinterProtocol2.h"
#include "server/protocols/PrinterProtocol3.h"

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray Junk = QByteArray::fromHex("334455");

// CRC-16 of protocol 2 (polynomial 0x1021, start 0xFFFF), by table: the
// device's own per-byte work must stay small beside the server's in the benchmark.
uint16_t Crc2(const QByteArray &data)
{
    return CRCCITT16(data, 0x1021, 0xFFFF);
}

// Low byte first: 0x1234 becomes 34 12.
QByteArray Word(uint16_t v)
{
    QByteArray b(2, '\0');
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

} // namespace

TPtyDeviceEmulator::TPtyDeviceEmulator(TProtocol protocol) : FProtocol(protocol)
{
}

TPtyDeviceEmulator::~TPtyDeviceEmulator()
{
    Unplug();
}

bool TPtyDeviceEmulator::Start()
{
    FMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FMaster < 0)
        return false;
    char name[128];
    if (::grantpt(FMaster) != 0 || ::unlockpt(FMaster) != 0 || ::ptsname_r(FMaster, name, sizeof name) != 0) {
        ::close(FMaster);
        FMaster = -1;
        return false;
    }
    FSlavePath = QString::fromLocal8Bit(name);
    FSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FSlave >= 0) {
        // No echo or line editing before the server sets the line up itself.
        termios tio{};
        ::tcgetattr(FSlave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(FSlave, TCSANOW, &tio);
    }
    ::fcntl(FMaster, F_SETFL, ::fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    // A byte in this pipe wakes the thread from a poll that may have no timeout. If the pipe can't
    // be made, the descriptors opened above stay until Unplug closes them.
    if (::pipe2(FStop, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    FThread = std::thread([this] { Run(); });
    return true;
}

// The thread is joined before the descriptors are closed, because it polls and reads them without
// a lock. Setting them to -1 leaves a second call, such as the destructor's, nothing to close.
void TPtyDeviceEmulator::Unplug()
{
    if (FThread.joinable()) {
        const char c = 1;
        // Nobody reads this byte, so the pipe stays readable: it ends a wait inside ReadByte in
        // mid-frame, and the next poll in Run sees it as well and leaves the loop.
        [[maybe_unused]] ssize_t n = ::write(FStop[1], &c, 1);
        FThread.join();
    }
    for (int *fd : {&FMaster, &FSlave, &FStop[0], &FStop[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    Notify();
}

void TPtyDeviceEmulator::SetAnswer(uint8_t code, const QByteArray &answer)
{
    std::lock_guard<std::mutex> lock(FLock);
    FAnswers[code] = answer;
}

void TPtyDeviceEmulator::SetFrameNumber(uint16_t number)
{
    FNumber = number;
}

QList<QByteArray> TPtyDeviceEmulator::Commands() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FCommands;
}

void TPtyDeviceEmulator::Notify()
{
    std::lock_guard<std::mutex> lock(FLock);
    FChanged.notify_all();
}

// pred runs without the lock, so it may call Commands, which takes it. A change between the check
// and the wait would go unnoticed, hence the steps of at most 20 ms.
bool TPtyDeviceEmulator::WaitFor(const std::function<bool()> &pred, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (Clock::now() >= deadline)
            return false;
        std::unique_lock<std::mutex> lock(FLock);
        FChanged.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(20)));
    }
    return true;
}

// Uses up one count of a fault. A failed exchange reloads v, so two callers can't both take the
// last count.
bool TPtyDeviceEmulator::Take(std::atomic<int> &fault)
{
    int v = fault.load();
    while (v > 0) {
        if (fault.compare_exchange_weak(v, v - 1))
            return true;
    }
    return false;
}

void TPtyDeviceEmulator::Run()
{
    for (;;) {
        // With nothing scheduled the poll waits without limit. An overdue answer gives 0, since a
        // negative timeout would also mean no limit.
        int timeout = -1;
        if (!FScheduled.isEmpty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(FScheduledAt - Clock::now()).count();
            timeout = left < 0 ? 0 : int(left);
        }
        // Buffered bytes skip the poll, as the terminal may have nothing new to report; n stays 1
        // so that they are still handled.
        int n = 1;
        if (FInPos >= FIn.size()) {
            pollfd p[2] = {{FMaster, POLLIN, 0}, {FStop[0], POLLIN, 0}};
            n = ::poll(p, 2, timeout);
            if (n < 0 && errno != EINTR)
                return;
            if (p[1].revents)
                return;
        }
        // A due answer goes out before new input is handled, since a new frame could replace or
        // clear it.
        if (!FScheduled.isEmpty() && Clock::now() >= FScheduledAt) {
            Send(FScheduled);
            FScheduled.clear();
            ++FAnswersSent;
            Notify();
        }
        if (n > 0) {
            uint8_t b = 0;
            if (Fill() && ReadByte(b, 0)) {
                // Bytes are still taken from the buffer here, so what arrives during the silence
                // is not answered later.
                if (Silent)
                    continue;
                switch (FProtocol) {
                case Protocol1: OnByte1(b); break;
                case Protocol2: OnByte2(b); break;
                case Protocol3: OnByte3(b); break;
                }
            }
        }
    }
}

// Used in mid-frame with a time limit. On a timeout or a stop it returns false, and the handlers
// then drop the partial frame.
bool TPtyDeviceEmulator::ReadByte(uint8_t &b, int timeoutMs)
{
    // A byte already read costs no clock reading.
    if (FInPos < FIn.size()) {
        b = uint8_t(FIn[FInPos++]);
        return true;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Fill()) {
            b = uint8_t(FIn[FInPos++]);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd p[2] = {{FMaster, POLLIN, 0}, {FStop[0], POLLIN, 0}};
        if (::poll(p, 2, int(left)) <= 0 || p[1].revents)
            return false;
    }
}

// Reads more only once the buffer is used up, so replacing FIn loses no byte. The master is
// nonblocking, so this returns false at once when nothing has arrived.
bool TPtyDeviceEmulator::Fill()
{
    if (FInPos < FIn.size())
        return true;
    char buf[4096];
    const ssize_t n = ::read(FMaster, buf, sizeof buf);
    if (n <= 0)
        return false;
    FIn = QByteArray(buf, n);
    FInPos = 0;
    return true;
}

bool TPtyDeviceEmulator::ReadBytes(QByteArray &out, int count)
{
    uint8_t b = 0;
    for (int i = 0; i < count; ++i) {
        if (!ReadByte(b))
            return false;
        out.append(char(b));
    }
    return true;
}

// A full terminal buffer shows as a partial write or EAGAIN. The loop then waits up to a second
// for room, and gives up the rest of the frame if none comes.
void TPtyDeviceEmulator::Send(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(FMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        pollfd p{FMaster, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return;
    }
}

QByteArray TPtyDeviceEmulator::Execute(const QByteArray &command)
{
    QByteArray answer;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FCommands << command;
        // Without a stored answer, 11 22 33 is answered with 11 00 22 33. An empty command looks
        // up code 0, and its default answer is a single zero byte.
        const uint8_t code = command.isEmpty() ? 0 : uint8_t(command[0]);
        if (FAnswers.contains(code))
            answer = FAnswers.value(code);
        else
            answer = command.left(1) + QByteArray(1, '\0') + command.mid(1);
        FChanged.notify_all();
    }
    return answer;
}

void TPtyDeviceEmulator::SendLaterOrNow(const QByteArray &frame)
{
    QByteArray bytes = frame;
    if (Take(JunkBefore))
        bytes.prepend(Junk);
    // This sleep holds up the device thread itself, so no input is read meanwhile; a late answer
    // below is timed from its end and leaves the thread free.
    if (const int work = AnswerDelayUs.load(); work > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(work));
    const int late = LateAnswerMs.load();
    if (late > 0) {
        // There is room for one scheduled frame, so a newer one replaces it. AnswersSent grows
        // only when Run sends it.
        FScheduled = bytes;
        FScheduledAt = Clock::now() + std::chrono::milliseconds(late);
        return;
    }
    Send(bytes);
    ++FAnswersSent;
    Notify();
}

// ---- Protocol 1 ----

QByteArray TPtyDeviceEmulator::Frame1(const QByteArray &data)
{
    QByteArray frame = TPrinterProtocol(nullptr, nullptr).Encode(data);
    if (Take(BadCheckSum))
        frame.back() = char(frame.back() ^ 0x5A);
    return frame;
}

// An answer is held from the command's execution until its ACK. An ENQ before that sends it again,
// framed anew, without executing the command a second time.
void TPtyDeviceEmulator::OnByte1(uint8_t b)
{
    switch (b) {
    case TPrinterProtocol::ENQ:
        if (!FHolding) {
            Send(QByteArray(1, char(TPrinterProtocol::NAK)));
            return;
        }
        // The inquiry finds the answer ready.
        if (FScheduled.isEmpty() && !FRefused)
            ++FHeldAnswers;
        FRefused = false;
        // The inquiry is answered at once, so a copy still scheduled must not follow it.
        FScheduled.clear();
        Send(QByteArray(1, char(TPrinterProtocol::ACK)));
        Send(Frame1(FHeldAnswer));
        ++FAnswersSent;
        Notify();
        return;
    case TPrinterProtocol::ACK:
        FHolding = false;
        return;
    case TPrinterProtocol::STX: {
        uint8_t len = 0;
        QByteArray data;
        uint8_t check = 0;
        if (!ReadByte(len) || !ReadBytes(data, len) || !ReadByte(check))
            return;
        // The check byte is compared first, so a frame that is really damaged doesn't use up a
        // NakFrames count.
        if (TPrinterProtocol::GetCheckByte(len, data) != check || Take(NakFrames)) {
            Send(QByteArray(1, char(TPrinterProtocol::NAK)));
            return;
        }
        Send(QByteArray(1, char(TPrinterProtocol::ACK)));
        FHeldAnswer = Execute(data);
        FHolding = true;
        FRefused = false;
        SendLaterOrNow(Frame1(FHeldAnswer));
        return;
    }
    case TPrinterProtocol::NAK: // keeps the answer for the next inquiry
        // Only a NAK to a held answer marks a refusal, which keeps the next ENQ from counting in
        // HeldAnswers.
        FRefused = FHolding;
        return;
    default: // junk is ignored
        return;
    }
}

// ---- Protocol 2 ----

QByteArray TPtyDeviceEmulator::Frame2(uint16_t number, const QByteArray &data)
{
    // The length counts the number's two bytes and the data, so three data bytes give 5. The CRC
    // covers length, number and data before stuffing, which is then applied to everything after
    // the start byte.
    QByteArray body = Word(uint16_t(data.size() + 2)) + Word(number) + data;
    uint16_t crc = Crc2(body);
    if (Take(BadCheckSum))
        crc ^= 0x5A5A;
    body += Word(crc);
    QByteArray frame = QByteArray(1, char(TPrinterProtocol2::FrameStart)) + TPrinterProtocol2::Stuff(body);
    // Stuffing can lengthen the four bytes of length and number, so the place for the bad pair is
    // measured on their stuffed form and splits no escape pair.
    if (Take(BadEscape))
        frame.insert(1 + TPrinterProtocol2::Stuff(body.left(4)).size(), QByteArray::fromHex("9F00"));
    return frame;
}

void TPtyDeviceEmulator::OnByte2(uint8_t b)
{
    if (b != TPrinterProtocol2::FrameStart)
        return;
    auto readStuffed = [this](uint8_t &v) {
        if (!ReadByte(v))
            return false;
        if (v != TPrinterProtocol2::Escape)
            return true;
        uint8_t n = 0;
        if (!ReadByte(n))
            return false;
        // After the escape byte, 81 stands for 8F and 83 for 9F. Any other value fails the read,
        // and the whole frame is dropped without an answer.
        v = n == 0x81 ? 0x8F : 0x9F;
        return n == 0x81 || n == 0x83;
    };
    auto readWord = [&](uint16_t &w) {
        uint8_t lo = 0, hi = 0;
        if (!readStuffed(lo) || !readStuffed(hi))
            return false;
        w = uint16_t(lo | (hi << 8));
        return true;
    };
    uint16_t len = 0, crc = 0;
    if (!readWord(len))
        return;
    // A zero length marks a sync frame, with no number and a CRC over the length word alone. It is
    // answered with the current number and no data, and executes nothing.
    if (len == 0) {
        if (!readWord(crc) || crc != Crc2(Word(0)))
            return;
        uint16_t number = uint16_t(FNumber.load());
        SendLaterOrNow(Frame2(number, QByteArray()));
        return;
    }
    uint16_t number = 0;
    // The length includes the number, so 1 is impossible and would make the data size below
    // negative.
    if (len < 2 || !readWord(number))
        return;
    QByteArray data;
    data.reserve(len - 2);
    for (int i = 0; i < len - 2; ++i) {
        uint8_t v = 0;
        if (!readStuffed(v))
            return;
        data.append(char(v));
    }
    if (!readWord(crc) || crc != Crc2(Word(len) + Word(number) + data))
        return;
    // A valid new frame cancels an answer still waiting, which could otherwise arrive as the reply
    // to this command.
    FScheduled.clear();
    QByteArray answer;
    // Until a command has been executed, a number equal to the one from SetFrameNumber is not a
    // repeat, as there is no last answer to send.
    if (FHaveLast && number == uint16_t(FNumber.load())) {
        // A repeated frame: the answer is ready, send it again at once
        // without executing the command again.
        Send(Frame2(number, FLastAnswer));
        ++FAnswersSent;
        Notify();
        return;
    } else {
        answer = Execute(data);
        FNumber = number;
        FHaveLast = true;
        FLastAnswer = answer;
    }
    // Only the sent copy is altered. FNumber keeps the real number, so a repeat of this frame is
    // still recognised.
    const uint16_t sent = Take(WrongFrameNumber) ? uint16_t(number - 1) : number;
    SendLaterOrNow(Frame2(sent, answer));
}

// ---- Protocol 3 ----

QByteArray TPtyDeviceEmulator::Frame3(uint8_t number, const QByteArray &data)
{
    // Here the length counts the data alone, and the CRC leaves out the start byte.
    QByteArray frame = QByteArray::fromHex("8200") + char(number) + Word(uint16_t(data.size())) + data;
    uint16_t crc = TPrinterProtocol3::GetCrc(frame.mid(1));
    if (Take(BadCheckSum))
        crc ^= 0x5A5A;
    return frame + Word(crc);
}

void TPtyDeviceEmulator::OnByte3(uint8_t b)
{
    if (b == TPrinterProtocol3::PSEL) {
        if (!RefusePsel)
            Send(QByteArray(1, char(TPrinterProtocol3::PSELAnswer)));
        return;
    }
    if (b != TPrinterProtocol3::FrameStart)
        return;
    QByteArray head;
    // The head is a zero byte, the number and the length, low byte first: 05 01 means 261 data
    // bytes.
    if (!ReadBytes(head, 4) || head[0] != '\0')
        return;
    const uint8_t number = uint8_t(head[1]);
    const uint16_t len = uint16_t(uint8_t(head[2]) | (uint8_t(head[3]) << 8));
    QByteArray data, crc;
    if (!ReadBytes(data, len) || !ReadBytes(crc, 2))
        return;
    const uint16_t got = uint16_t(uint8_t(crc[0]) | (uint8_t(crc[1]) << 8));
    if (got != TPrinterProtocol3::GetCrc(head + data))
        return;
    FScheduled.clear();
    // Unlike in protocol 2, no last number is kept, so a repeated frame is executed and logged
    // again.
    const QByteArray answer = Execute(data);
    const uint8_t sent = Take(WrongFrameNumber) ? uint8_t(number + 1) : number;
    SendLaterOrNow(Frame3(sent, answer));
}
