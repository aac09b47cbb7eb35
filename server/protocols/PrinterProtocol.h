#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

// One command and its outcome; the port keeps one and reuses it.
struct TCommandRec
{
    uint16_t Code = 0;   // command code of the last answer examined by the port
    QByteArray Command;  // command code and parameters, without framing
    QByteArray Answer;   // data of the answer frame, without framing
    int32_t Timeout = 0; // ms to wait for the answer
    QByteArray TxData;   // framed bytes written
    QByteArray RxData;   // bytes read during the exchange
};

// A device protocol on a serial line. Failures raise (EDriverError for the
// result codes, Exception for the rest).
class IPrinterProtocol
{
public:
    virtual ~IPrinterProtocol() = default;
    // One complete exchange; fills Answer, TxData and RxData.
    virtual void Send(TCommandRec &command) = 0;
    // The framed bytes Send writes for data.
    virtual QByteArray Encode(const QByteArray &data) = 0;
};

using IPrinterProtocolPtr = std::shared_ptr<IPrinterProtocol>;
