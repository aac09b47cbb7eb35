/*
 * Checks the defaults of the connection parameters and which protocol class the factory makes for
 * each protocol type. Each product is identified by its dynamic type.
 */
#include <gtest/gtest.h>

#include "server/protocols/PrinterProtocol1.h"
#include "server/protocols/PrinterProtocol2.h"
#include "server/protocols/PrinterProtocol3.h"
#include "server/protocols/PrinterProtocolFactory.h"
#include "support/server/FakeSerialPort.h"

TEST(FactoryTest, ProtocolTypeChoosesTheProtocol)
{
    TConnectionParams params;
    EXPECT_EQ(params.MaxENQCount, 4);
    EXPECT_EQ(params.MaxAnsCount, 4);
    EXPECT_EQ(params.MaxCmdCount, 5);
    EXPECT_EQ(params.CommandRetryCount, 4);
    EXPECT_EQ(params.ComNumber + params.BaudRate + params.Timeout + params.ProtocolType, 0);

    auto port = std::make_shared<TFakeSerialPort>();
    const struct
    {
        int type;
        // Types 0, 1 and 2 give protocols 1, 2 and 3; 7 and -1 are out of range and fall back to
        // protocol 1.
        int expected;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {7, 1}, {-1, 1}};
    for (const auto &c : cases) {
        const IPrinterProtocolPtr p = GetProtocolFactory(c.type).Instance(port, &params);
        // Tests for TPrinterProtocol last, since that cast would also match any class derived from
        // it.
        const int got = dynamic_cast<TPrinterProtocol3 *>(p.get())   ? 3
                        : dynamic_cast<TPrinterProtocol2 *>(p.get()) ? 2
                        : dynamic_cast<TPrinterProtocol *>(p.get())  ? 1
                                                                      : 0;
        EXPECT_EQ(got, c.expected) << c.type;
    }
}
