/*
 * Two threads run set-call-read sequences on one TKelvo and check that each gets its own answers.
 * Properties are shared state, so each loop pass keeps the object from session() until its end;
 * without it, one thread could change inputs or results between the other's steps.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>

#include "kelvo/Kelvo.h"
#include "support/kelvo/KelvoEnv.h"

class KelvoThreadTest : public KelvoEnvTest
{
};

// The window thread and a worker share one instance; each runs set-call-read
// sequences under session() and must always read its own answer.
TEST_F(KelvoThreadTest, SessionsDoNotInterleave)
{
    TKelvo drv;
    for (int row = 1; row <= 30; ++row)
        Register()->SetTableValue(2, row, 1, 1000 + row);
    Register()->SetTableValue(2, 30, 1, 30); // keep the admin password

    std::atomic<int> workerErrors{0};
    std::atomic<int> workerDone{0};
    constexpr int rounds = 300;
    QThread *worker = QThread::create([&] {
        for (int i = 0; i < rounds; ++i) {
            // Runs through rows 1 to 29 and leaves out row 30, which does not follow the 1000 +
            // row pattern.
            const int row = 1 + i % 29;
            auto s = drv.session();
            drv.TableNumber = 2;
            drv.RowNumber = row;
            drv.FieldNumber = 1;
            if (drv.ReadTable() != 0 || drv.ValueOfFieldInteger != 1000 + row || drv.ResultCode != 0)
                ++workerErrors;
            ++workerDone;
        }
    });
    worker->start();

    int windowErrors = 0;
    for (int i = 0; i < rounds; ++i) {
        const int param = i % 2 ? 72 : 24;
        auto s = drv.session();
        drv.ModelParamNumber = param;
        if (drv.ReadModelParamValue() != 0 || drv.ModelParamValue.value().toInt() != (param == 72 ? 14 : 48))
            ++windowErrors;
    }
    // The worker uses locals of this function by reference, so it has to finish before they go.
    ASSERT_TRUE(worker->wait(QDeadlineTimer(30000)));
    delete worker;
    EXPECT_EQ(windowErrors, 0);
    EXPECT_EQ(workerErrors, 0);
    EXPECT_EQ(workerDone, rounds);
}
