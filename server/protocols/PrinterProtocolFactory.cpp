/*
 * Turns a protocol number into a factory for the matching line protocol. Each Instance call makes
 * a new object with its own exchange state, so that state is not shared between objects.
 */
#include "server/protocols/PrinterProtocolFactory.h"

#include "server/protocols/PrinterProtocol1.h"
#include "server/protocols/PrinterProtocol2.h"
#include "server/protocols/PrinterProtocol3.h"

IPrinterProtocolPtr TPrinterProtocolStdFactory::Instance(const ISerialPortPtr &aPort, TConnectionParams *aParams) const
{
    return std::make_shared<TPrinterProtocol>(aPort, aParams);
}

IPrinterProtocolPtr TPrinterProtocol2Factory::Instance(const ISerialPortPtr &aPort, TConnectionParams *aParams) const
{
    return std::make_shared<TPrinterProtocol2>(aPort, aParams);
}

IPrinterProtocolPtr TPrinterProtocol3Factory::Instance(const ISerialPortPtr &aPort, TConnectionParams *aParams) const
{
    return std::make_shared<TPrinterProtocol3>(aPort, aParams);
}

const TPrinterProtocolFactory &GetProtocolFactory(int protocolType)
{
    static const TPrinterProtocolStdFactory std1;
    static const TPrinterProtocol2Factory p2;
    static const TPrinterProtocol3Factory p3;
    // The numbers run one behind the class names: 1 gives TPrinterProtocol2 and 2 gives
    // TPrinterProtocol3, while 0 and unknown values fall back to TPrinterProtocol.
    switch (protocolType) {
    case 1: return p2;
    case 2: return p3;
    default: return std1;
    }
}
