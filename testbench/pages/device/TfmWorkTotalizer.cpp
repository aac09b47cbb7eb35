/*
 * Lists the operation registers one by one, joining certain neighbouring 16-bit registers into a
 * 32-bit total on the line of the high half. RunListing supplies the heading and the stop button
 * and prints the message if the loop is aborted. The loop ends quietly when the driver answers
 * that there are no more registers.
 */
#include "testbench/pages/device/TfmWorkTotalizer.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shared/DelphiFormat.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/PageLoop.h"
#include "testbench/frame/untDriver.h"

namespace {

const TButtonRow<TfmWorkTotalizer> Buttons[] = {
    {"btnReadAll", "Прочитать все", "GetOperationReg", &TfmWorkTotalizer::btnReadAllClick},
};

// This code is the normal end of the list, not an error.
constexpr int NoMoreRegisters = 51;

// The (low, high) register pairs of the 32-bit totals.
struct TRegisterPair
{
    int Low;
    int High;
};
// Which set applies depends on CapFN. Register 196 is a low half here but a high half in the other
// set, so the two cannot be merged.
constexpr TRegisterPair PairsWithFN[] = {{185, 186}, {196, 197}, {198, 199}};
constexpr TRegisterPair PairsWithoutFN[] = {{185, 186}, {195, 196}, {197, 198}};

} // namespace

TfmWorkTotalizer::TfmWorkTotalizer(QWidget *owner) : TTotalizerListPage(owner)
{
    setObjectName(QStringLiteral("fmWorkTotalizer"));
    setWindowTitle(QStringLiteral("Операционные регистры"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(4);
    AddButtonTable(this, buttons, Buttons, 2);
    LayOutTableButtons(buttons, {btnStop}, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Memo, 1);
}

void TfmWorkTotalizer::btnReadAllClick()
{
    RunListing(QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"), [this](const TPageLoop &loop) {
        TDriver &d = Driver();
        // Kept outside the loop because a low half is read one turn before its high half.
        uint16_t lowHalves[3] = {0, 0, 0};
        for (int number = 0; number <= 255; ++number) {
            loop.CheckStop();
            d.RegisterNumber = number;
            if (const int code = d.GetOperationReg()) {
                if (code == NoMoreRegisters)
                    return;
                throw ELoopAbort::Failed(d.ResultCode, d.ResultCodeDescription);
            }
            // Lets a click on the stop button arrive between two registers; without it the window
            // would not respond until the list ended.
            QCoreApplication::processEvents();
            const TRegisterPair *pairs = d.CapFN() ? PairsWithFN : PairsWithoutFN;
            const int content = d.ContentsOfOperationRegister;
            const QString name = d.NameOperationReg;
            QString line = Format(QStringLiteral(" %3d.%-50s : %d"), {number, name, content});
            for (int i = 0; i < 3; ++i) {
                if (number == pairs[i].Low) {
                    lowHalves[i] = uint16_t(content);
                } else if (number == pairs[i].High) {
                    // Both halves are cut to 16 bits before joining, so a negative content cannot
                    // spill into the other half. Low 34464 and high 1 give 65536 + 34464 = 100000.
                    const int32_t total = int32_t((uint32_t(uint16_t(content)) << 16) | lowHalves[i]);
                    line = Format(QStringLiteral(" %3d.%-50s : %d (Total: %d)"), {number, name, content, total});
                }
            }
            AddText(line);
        }
    });
}
