/*
 * Checks the transfer of a chosen file to the SD card. The page takes a path from the scripted
 * file dialog, reads the device status, then sends the file in blocks of 128 bytes and in some
 * cases an empty closing block. The scripted device records the blocks and lets a callback stop or
 * fail the transfer at a chosen one; the emulated card shows which bytes were stored. A path must
 * be queued in answers before the click, because the click returns only when the transfer is over.
 */
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "kelvo/emulator/EmulatedRegister.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/pages/PageFixture.h"
#include "testbench/pages/device/TfmSDCard.h"

namespace {

class SDCardPageTest : public PageTest
{
protected:
    QString WriteFile(qint64 size)
    {
        QByteArray data(size, '\0');
        // The pattern repeats every 251 bytes, which does not line up with the 128-byte blocks, so
        // neighbouring blocks differ.
        for (qint64 i = 0; i < size; ++i)
            data[i] = char(i % 251);
        return WriteFile(data);
    }

    QString WriteFile(const QByteArray &data)
    {
        // The counter gives each file its own name, so a later file never overwrites one written
        // earlier in the same test.
        const QString path = dir.filePath(QStringLiteral("file%1.bin").arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The destructor of f flushes and closes the file on return, so the page reads it
        // complete.
        f.write(data);
        return path;
    }

    std::shared_ptr<ScriptedDevice> Device(const QString &version)
    {
        auto device = UseScriptedDevice();
        // The version is captured by value, since the callback runs long after this method has
        // returned.
        device->OnCall(KelvoOp::GetECRStatus, [version](KelvoState &s) {
            s.ECRSoftVersion = version;
            return 0;
        });
        return device;
    }

    // The data blocks' sizes and whether an empty block came last.
    static QList<int> BlockSizes(const ScriptedDevice &device)
    {
        QList<int> sizes;
        for (const ScriptedCall &call : device.Calls())
            if (call.op == KelvoOp::LoadBlockOnSDCard)
                sizes.append(int(call.state.BlockData.size()));
        return sizes;
    }

    QTemporaryDir dir;
    int files = 0;
    TfmSDCard page;
};

TEST_F(SDCardPageTest, BlocksAndTheClosingBlock)
{
    // Both kinds of file have a smallest size, 28672 = 224 * 128 and 491520 = 3840 * 128, and at
    // exactly that size no closing block is sent. A longer loader gets one for "D.2" and "D3" but
    // not for "D.3" or "D.31", so the dot matters. Longer firmware gets one even for "D.3".
    const struct
    {
        const char *button;
        qint64 size;
        const char *version;
        int blocks;
        bool closing;
    } cases[] = {
        {"btnWriteLoader", 28672, "D.2", 224, false},
        {"btnWriteLoader", 28800, "D.2", 225, true},
        {"btnWriteLoader", 28800, "D.3", 225, false},
        {"btnWriteLoader", 28800, "D.31", 225, false},
        {"btnWriteLoader", 28800, "D3", 225, true},
        {"btnWriteFirmware", 491520, "D.2", 3840, false},
        {"btnWriteFirmware", 491521, "D.3", 3841, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.button).arg(c.size).arg(c.version).toStdString());
        auto device = Device(QString::fromLatin1(c.version));
        answers.PushFile(WriteFile(c.size));
        Click(Button(page, c.button));
        const QList<int> sizes = BlockSizes(*device);
        // An assertion, not an expectation, because the checks below index into the list.
        ASSERT_EQ(sizes.size(), c.blocks + (c.closing ? 1 : 0));
        EXPECT_EQ(sizes.count(128), c.size / 128);
        // 491521 bytes leave a remainder of 1, so the block at index 3840 holds a single byte. It
        // comes before the closing block, hence the index from c.blocks and not from the end.
        if (c.size % 128) {
            EXPECT_EQ(sizes[c.blocks - 1], c.size % 128);
        }
        if (c.closing) {
            EXPECT_EQ(sizes.last(), 0);
        }
        // The number equals the count of data blocks; the closing block does not raise it, so
        // 28800 bytes end at 225 with or without one.
        EXPECT_EQ(int(Driver().BlockNumber), c.blocks);
        EXPECT_EQ(int(Driver().FileType), QByteArray(c.button) == "btnWriteFirmware" ? 1 : 0);
        EXPECT_EQ(device->Operations().first(), "GetECRStatus");
        EXPECT_EQ(page.lblSuccess->text(), "Запись прошла успешно");
        EXPECT_FALSE(page.lblSuccess->isHidden());
        EXPECT_EQ(page.lblLoading->text(), "Загрузка: 100%");
        EXPECT_FALSE(page.btnStop->isEnabled());
        EXPECT_EQ(answers.Texts(), QStringList());
    }
}

TEST_F(SDCardPageTest, RefusalsBeforeAnyBlock)
{
    auto device = Device("D.2");
    // One byte below the loader's smallest size; 491519 further down is the same border for the
    // firmware.
    answers.PushFile(WriteFile(28671));
    Click(Button(page, "btnWriteLoader"));
    EXPECT_EQ(answers.Texts(), QStringList({"Invalid file size"}));
    EXPECT_EQ(device->CallCount(KelvoOp::LoadBlockOnSDCard), 0);
    EXPECT_TRUE(page.lblSuccess->isHidden());

    answers.Clear();
    answers.PushFile(WriteFile(491519));
    Click(Button(page, "btnWriteFirmware"));
    EXPECT_EQ(answers.Texts(), QStringList({"Invalid file size"}));

    // A file that cannot be read.
    answers.Clear();
    answers.PushFile(dir.filePath("missing.bin"));
    Click(Button(page, "btnWriteLoader"));
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts()[0].contains("missing.bin"));
    EXPECT_EQ(device->CallCount(KelvoOp::LoadBlockOnSDCard), 0);

    // A cancelled dialog sends nothing at all.
    device->ClearLog();
    // The log was cleared just before, so the empty list also rules out the status request that
    // otherwise comes first.
    answers.PushCancel();
    Click(Button(page, "btnWriteLoader"));
    EXPECT_EQ(device->Operations(), QStringList());

    // A failing status: the error text, no block.
    answers.Clear();
    device->SetResults(KelvoOp::GetECRStatus, {80});
    device->SetResultText(80, "Идет печать");
    answers.PushFile(WriteFile(28672));
    Click(Button(page, "btnWriteLoader"));
    // A device error is shown in the label, while a bad size or an unreadable file is shown in a
    // message. That is why answers stays empty here.
    EXPECT_EQ(page.lblSuccess->text(), "Ошибка: Идет печать");
    EXPECT_FALSE(page.lblSuccess->isHidden());
    EXPECT_EQ(device->CallCount(KelvoOp::LoadBlockOnSDCard), 0);
    EXPECT_EQ(answers.Texts(), QStringList());
}

TEST_F(SDCardPageTest, StopDuringTheTenthBlockEndsAfterTheEleventh)
{
    auto device = Device("D.2");
    int blocks = 0;
    device->OnCall(KelvoOp::LoadBlockOnSDCard, [&](KelvoState &) {
        // The click is queued and not made at once, so it waits until the page handles events. By
        // then block 11 is under way, and the loop ends after it.
        if (++blocks == 10)
            QTimer::singleShot(0, page.btnStop, [this] { Click(page.btnStop); });
        return 0;
    });
    answers.PushFile(WriteFile(28800));
    Click(Button(page, "btnWriteLoader"));
    EXPECT_EQ(blocks, 11);
    EXPECT_EQ(int(Driver().BlockNumber), 11);
    EXPECT_EQ(answers.Texts(), QStringList({"Операция отменена"}));
    EXPECT_TRUE(page.lblSuccess->isHidden());
    EXPECT_FALSE(page.btnStop->isEnabled());
    // 11 of 225 blocks are 4.9 percent, shown without the fraction.
    EXPECT_EQ(page.lblLoading->text(), "Загрузка: 4%");

    // The next transfer starts with the flag cleared.
    answers.Clear();
    // Starting at 100 keeps the callback from reaching 10 again, so no second stop is queued and
    // the 224 blocks of the new file are simply added.
    blocks = 100;
    answers.PushFile(WriteFile(28672));
    Click(Button(page, "btnWriteLoader"));
    EXPECT_EQ(blocks, 100 + 224);
}

// Closing the main window stops every running loop, the transfer among them.
TEST_F(SDCardPageTest, ClosingTheWindowStopsTheTransfer)
{
    auto device = Device("D.2");
    int blocks = 0;
    device->OnCall(KelvoOp::LoadBlockOnSDCard, [&](KelvoState &) {
        // StopAll acts inside the call itself, with no wait for events, so unlike the queued click
        // it lets no further block out.
        if (++blocks == 5)
            PageLoops::StopAll();
        return 0;
    });
    answers.PushFile(WriteFile(28800));
    Click(Button(page, "btnWriteLoader"));
    EXPECT_EQ(blocks, 5);
    EXPECT_EQ(answers.Texts(), QStringList({"Операция отменена"}));
    EXPECT_EQ(PageLoops::Running(), 0);
}

TEST_F(SDCardPageTest, FailingBlockShowsTheDriversText)
{
    auto device = Device("D.2");
    // The fourth block fails. Three were accepted, so BlockNumber stays at 3 although four calls
    // were made.
    device->SetResults(KelvoOp::LoadBlockOnSDCard, {0, 0, 0, 51});
    device->SetResultText(51, "Некорректный параметр в команде");
    answers.PushFile(WriteFile(28672));
    Click(Button(page, "btnWriteLoader"));
    EXPECT_EQ(device->CallCount(KelvoOp::LoadBlockOnSDCard), 4);
    EXPECT_EQ(int(Driver().BlockNumber), 3);
    EXPECT_EQ(page.lblSuccess->text(), "Ошибка: Некорректный параметр в команде");
    EXPECT_FALSE(page.lblSuccess->isHidden());
    EXPECT_EQ(answers.Texts(), QStringList());
    EXPECT_TRUE(Button(page, "btnWriteLoader")->isEnabled());
}

TEST_F(SDCardPageTest, EveryByteValueReachesTheEmulatedCard)
{
    QByteArray data(28800, '\0');
    // 28800 bytes run through the 256 values 112 times and a half, so zero bytes and bytes above
    // 127 are in the file too.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i & 0xFF);
    answers.PushFile(WriteFile(data));
    Click(Button(page, "btnWriteLoader"));
    EXPECT_EQ(Register()->SDCardFile(0), data);
    // The emulated card counts the 225 data blocks only; the closing block shows in SDCardClosed
    // instead.
    EXPECT_EQ(Register()->SDCardBlockCount(0), 225);
    EXPECT_TRUE(Register()->SDCardClosed(0));
    EXPECT_EQ(page.lblSuccess->text(), "Запись прошла успешно");

    Click(Button(page, "btnFormatSDCard"));
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_EQ(Register()->Commands().last(), QByteArray::fromHex("FE0400000000"));
    EXPECT_EQ(Register()->SDCardFormatCount(), 1);
    // Formatting must also remove the file stored a moment ago, not just be counted.
    EXPECT_TRUE(Register()->SDCardFile(0).isEmpty());
    EXPECT_EQ(int(Driver().ResultCode), 0);
}

} // namespace
