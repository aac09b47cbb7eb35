#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Exceptions.h"

class TPage;
struct TLoopEntry;

// The end of a loop on the window thread that a report writes as its last
// line. Being an EAbort, the page guard ends the action quietly.
class ELoopAbort : public EAbort
{
public:
    explicit ELoopAbort(const QString &message) : EAbort(message) {}

    // "<Прервано пользователем>"
    static ELoopAbort Interrupted();
    // "<Прервано в результате ошибки: %d %s>"
    static ELoopAbort Failed(int code, const QString &text);
};

// One loop that runs on the window thread and processes events between its
// steps: while it lives its stop flag is known to the main window, which
// sets it when the window is closed. Loops may nest.
class TPageLoop
{
public:
    // stopFlag belongs to the page ("Прервать" sets it); it is not cleared here.
    TPageLoop(TPage *page, bool &stopFlag);
    ~TPageLoop();
    TPageLoop(const TPageLoop &) = delete;
    TPageLoop &operator=(const TPageLoop &) = delete;

    bool Stopped() const { return FStopFlag; }
    // Raises ELoopAbort::Interrupted when the stop flag is set.
    void CheckStop() const;
    // The step check: pending events are processed, then the stop flag is
    // checked, then the code goes to the page's Check (EAbort on non-zero).
    void Check2(int resultCode) const;
    // Waits ms milliseconds processing events (ends early when stopped).
    void Wait(uint32_t ms) const;

private:
    TPage *FPage;
    bool &FStopFlag;
    std::unique_ptr<TLoopEntry> FEntry; // known to the main window while alive
};

// Processes events until more than ms milliseconds have passed on
// GetTickCount, or until stopFlag (when given) is set; a timer drives it.
// The wait counts as a running loop for the close rule.
void PageWait(uint32_t ms, const bool *stopFlag = nullptr);

// Tests shorten the pages' pauses: every wait is cut to at most ms
// (negative: no limit, the default).
void SetPauseLimit(int ms);
int PauseLimit();

// What the main window knows of the running loops and waits.
namespace PageLoops {
// Loops and waits running now, nested ones included.
int Running();
// Sets every running loop's stop flag and wakes every wait.
void StopAll();
// Runs f (queued, on the window thread) once no loop runs any more; at once
// (queued) when none runs now.
void WhenIdle(std::function<void()> f);
} // namespace PageLoops
