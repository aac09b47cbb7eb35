#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "server/com/DataBlock.h"

// A client of the data-block protocol, as a late-bound caller of the
// platform speaks it: create, get IDs, invoke, free. Blocking, one call at a
// time; every wait has a deadline.
class EClientError : public Exception
{
public:
    using Exception::Exception;
};

class TDataBlockClient
{
public:
    struct TInvokeResult
    {
        int32_t HResult = 0;
        int32_t SCode = 0;
        QString Description;
        QList<DataBlock::TWireVariant> ByRef;
        DataBlock::TWireVariant Result;
        bool HasResult = false;
    };

    TDataBlockClient() = default;
    ~TDataBlockClient();
    TDataBlockClient(const TDataBlockClient &) = delete;
    TDataBlockClient &operator=(const TDataBlockClient &) = delete;

    // from: the local IPv4 address to connect from (empty: the system's choice).
    void ConnectTcp(const QString &host, int port, const QString &from = QString());
    void ConnectLocal(const QString &path);
    void Close();
    bool IsOpen() const { return FFd >= 0; }
    void SetTimeout(int ms) { FTimeoutMs = ms; }

    // Raw traffic, for tests of the framing.
    void SendRaw(const QByteArray &bytes);
    // One whole block; false when the peer closed or the deadline passed.
    bool ReceiveBlock(uint32_t &sig, QByteArray &payload);
    // True when the peer closes the connection within timeoutMs.
    bool WaitClosed(int timeoutMs);

    // The calls. An error reply raises EClientError with its text.
    int CreateObject(const QString &name);
    int32_t GetID(int obj, const QString &name, int &dispid);
    int GetID(int obj, const QString &name); // raises unless S_OK
    // args in source order; they go on the wire reversed.
    TInvokeResult Invoke(int obj, int dispid, int flags, const QList<DataBlock::TWireVariant> &args,
                         bool expectResult, const QList<int> &named = {});
    // GetID, then Invoke as a method call with a result.
    TInvokeResult Call(int obj, const QString &name, const QList<DataBlock::TWireVariant> &args = {},
                       int flags = 1);
    // The result of Call as an integer or a text; raises when the call failed.
    int CallInt(int obj, const QString &name, const QList<DataBlock::TWireVariant> &args = {});
    QString CallStr(int obj, const QString &name, const QList<DataBlock::TWireVariant> &args = {});
    void PutProperty(int obj, const QString &name, const DataBlock::TWireVariant &value);
    void FreeObject(int obj);
    QStringList GetServers(uint8_t action = DataBlock::asGetAppServers);

    // Blocks as the calls send them.
    static QByteArray CreateObjectBlock(const QString &name);
    static QByteArray GetIDBlock(int obj, const QString &name);
    static QByteArray InvokeBlock(int obj, int dispid, int flags, const QList<DataBlock::TWireVariant> &args,
                                  bool expectResult, const QList<int> &named = {});
    static QByteArray FreeObjectBlock(int obj);

private:
    QByteArray Exchange(const QByteArray &block, uint8_t action);
    bool ReadExact(char *buf, qsizetype size);

    int FFd = -1;
    int FTimeoutMs = 10000;
};
