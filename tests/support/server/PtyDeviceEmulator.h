#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// A cash register on the master side of a pty, answering in one of the three
// serial protocols on its own thread. The server side opens SlavePath().
// Commands are answered with a stored answer for their first byte, else with
// the command code, error 0 and the command's parameters echoed.
class TPtyDeviceEmulator
{
public:
    enum TProtocol { Protocol1, Protocol2, Protocol3 };

    explicit TPtyDeviceEmulator(TProtocol protocol);
    ~TPtyDeviceEmulator();
    TPtyDeviceEmulator(const TPtyDeviceEmulator &) = delete;
    TPtyDeviceEmulator &operator=(const TPtyDeviceEmulator &) = delete;

    // Creates the pty and starts the thread; false when no pty is available.
    bool Start();
    QString SlavePath() const { return FSlavePath; }
    // Stops the thread and closes the master: the device is pulled out.
    void Unplug();

    void SetAnswer(uint8_t code, const QByteArray &answer);
    // Protocol 2: the device's current frame number (answered to a sync frame).
    void SetFrameNumber(uint16_t number);

    // Fault switches. Counts apply to that many following answers (frames).
    std::atomic<bool> Silent{false};        // reads, never answers
    std::atomic<bool> RefusePsel{false};    // protocol 3: no answer to PSEL
    std::atomic<int> NakFrames{0};          // protocol 1: refuse command frames with NAK
    std::atomic<int> LateAnswerMs{0};       // answer this long after the command
    // The device's own work on every command, as a real register takes:
    // load tests use it so that exchanges, not the machine, set the pace.
    std::atomic<int> AnswerDelayUs{0};
    std::atomic<int> WrongFrameNumber{0};   // protocols 2, 3: answer with another number
    std::atomic<int> BadCheckSum{0};        // damage the check byte / CRC
    std::atomic<int> BadEscape{0};          // protocol 2: a 9F 00 pair in the answer
    std::atomic<int> JunkBefore{0};         // junk bytes before the answer

    // Commands executed, in order (a repeated frame is not executed again).
    QList<QByteArray> Commands() const;
    int AnswersSent() const { return FAnswersSent.load(); }
    // Protocol 1: inquiries that found an answer already sent and neither
    // acknowledged nor refused, i.e. exchanges that began with the previous
    // answer still held because its ACK never arrived.
    int HeldAnswers() const { return FHeldAnswers.load(); }
    // Waits until pred holds, up to timeoutMs; checked on every device event.
    bool WaitFor(const std::function<bool()> &pred, int timeoutMs = 5000);

private:
    void Run();
    bool ReadByte(uint8_t &b, int timeoutMs = 500);
    bool ReadBytes(QByteArray &out, int count);
    bool Fill(); // true when a received byte is waiting in FIn
    void Send(const QByteArray &bytes);
    QByteArray Execute(const QByteArray &command);
    bool Take(std::atomic<int> &fault);
    void SendLaterOrNow(const QByteArray &frame);
    void Notify();

    void OnByte1(uint8_t b);
    void OnByte2(uint8_t b);
    void OnByte3(uint8_t b);
    QByteArray Frame1(const QByteArray &data);
    QByteArray Frame2(uint16_t number, const QByteArray &data);
    QByteArray Frame3(uint8_t number, const QByteArray &data);

    TProtocol FProtocol;
    int FMaster = -1;
    int FSlave = -1;        // kept open so the master never sees a hang-up
    int FStop[2] = {-1, -1};
    QString FSlavePath;
    std::thread FThread;

    mutable std::mutex FLock;
    std::condition_variable FChanged;
    QList<QByteArray> FCommands;
    QMap<uint8_t, QByteArray> FAnswers;
    std::atomic<int> FAnswersSent{0};

    // Device state, touched only by the device thread (and before Start).
    QByteArray FHeldAnswer;   // protocol 1: answer not yet acknowledged
    bool FHolding = false;
    bool FRefused = false;    // protocol 1: the server answered the held answer with NAK
    std::atomic<int> FHeldAnswers{0};
    std::atomic<int> FNumber{0}; // protocol 2: last frame number executed
    bool FHaveLast = false;
    QByteArray FLastAnswer;
    QByteArray FIn;           // bytes read from the master, not yet handled
    qsizetype FInPos = 0;
    QByteArray FScheduled;    // frame to send at FScheduledAt
    std::chrono::steady_clock::time_point FScheduledAt;
};
