#pragma once

#include "server/ports/ConnectionParams.h"
#include "server/ports/SerialPort.h"
#include "server/protocols/PrinterProtocol.h"

// Creates the protocol object of a port. The factories keep no state.
class TPrinterProtocolFactory
{
public:
    virtual ~TPrinterProtocolFactory() = default;
    // aParams is used, not owned: it must outlive the protocol.
    virtual IPrinterProtocolPtr Instance(const ISerialPortPtr &aPort, TConnectionParams *aParams) const = 0;
};

class TPrinterProtocolStdFactory : public TPrinterProtocolFactory
{
public:
    IPrinterProtocolPtr Instance(const ISerialPortPtr &aPort, TConnectionParams *aParams) const override;
};

class TPrinterProtocol2Factory : public TPrinterProtocolFactory
{
public:
    IPrinterProtocolPtr Instance(const ISerialPortPtr &aPort, TConnectionParams *aParams) const override;
};

class TPrinterProtocol3Factory : public TPrinterProtocolFactory
{
public:
    IPrinterProtocolPtr Instance(const ISerialPortPtr &aPort, TConnectionParams *aParams) const override;
};

// 1: protocol 2, 2: protocol 3, any other value: protocol 1.
const TPrinterProtocolFactory &GetProtocolFactory(int protocolType);
