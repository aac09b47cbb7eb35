/*
 * Provides a small automation object with predictable answers, together with the exact bytes of a
 * conversation with it, so that the codec and socket tests check against the same data. Class()
 * hands a factory to a server or interpreter, which then looks up names through GetIDOfName and
 * runs them through Invoke. The blocks belong together in order: the create call yields object 0,
 * which the others address until the free call ends it. Alive is shared by all targets and shows
 * when one is really destroyed.
 */
#pragma once

// The object of the wire format's worked example: class
// {00000000-0000-0000-0000-000000000001}, "Connect" is DISPID 1 and sets its
// by-ref argument to 7, returning 0; "Boom" (DISPID 2) fails with E_FAIL and
// the text "Boom", leaving its argument alone.
#include <atomic>
#include <memory>

#include "server/com/DataBlockInterpreter.h"

namespace WireExample {

inline constexpr const char *ClassID = "{00000000-0000-0000-0000-000000000001}";
// Atomic, so a test can poll it while an object is created or destroyed on another thread.
inline std::atomic<int> Alive{0};

class TTarget : public IDispatchTarget
{
public:
    TTarget() { ++Alive; }
    ~TTarget() override { --Alive; }

    // Names ignore case. For an unknown name DispID is left as it was, so callers must look at the
    // result first.
    ZelmoDispatch::HRESULT GetIDOfName(const QString &Name, int &DispID) override
    {
        if (Name.compare(QLatin1String("Connect"), Qt::CaseInsensitive) == 0)
            DispID = 1;
        else if (Name.compare(QLatin1String("Boom"), Qt::CaseInsensitive) == 0)
            DispID = 2;
        else
            return ZelmoDispatch::DISP_E_UNKNOWNNAME;
        return ZelmoDispatch::S_OK;
    }

    ZelmoDispatch::HRESULT Invoke(int DispID, uint16_t, QVariantList &Args, const QList<int> &, QVariant *Result,
                                  ZelmoDispatch::TExcepInfo *ExcepInfo) override
    {
        // Tested before the argument count, so this failure comes with any number of arguments.
        if (DispID == 2) {
            *ExcepInfo = {int32_t(0x80004005u), {}, QStringLiteral("Boom")};
            return ZelmoDispatch::DISP_E_EXCEPTION;
        }
        // A wrong number of arguments gives the same error as an unknown DISPID.
        if (DispID != 1 || Args.size() != 2)
            return ZelmoDispatch::DISP_E_MEMBERNOTFOUND;
        // Index 0 is the first argument in the block, which is the by-ref one in the worked call.
        Args[0] = 7;
        // Null when the caller wants no result.
        if (Result)
            *Result = 0;
        return ZelmoDispatch::S_OK;
    }
};

inline TCreatableClass Class()
{
    // Each creation makes a new target, owned by whoever called the factory.
    return {QString::fromLatin1(ClassID), QStringLiteral("Example.Server"),
            [] { return std::make_unique<TTarget>(); }};
}

// "0000  04 DA 00 00 ..." dump lines to bytes.
inline QByteArray Dump(const char *text)
{
    QByteArray out;
    for (QByteArray line : QByteArray(text).split('\n')) {
        line = line.trimmed();
        // Skips the blank first line that a raw string has when its text starts on the next line.
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(' ');
        // Starts at 1 to leave out the offset column. The double space after it gives an empty
        // part, which is skipped: "0000  04 DA" yields just two bytes.
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (!parts[i].isEmpty())
                out.append(char(parts[i].toInt(nullptr, 16)));
    }
    return out;
}

// The blocks of the worked example, client to server and back.
inline const QByteArray CreateCall = Dump(R"(
0000  04 DA 00 00 54 00 00 00 08 00 00 00 26 00 00 00
0010  7B 00 30 00 30 00 30 00 30 00 30 00 30 00 30 00
0020  30 00 2D 00 30 00 30 00 30 00 30 00 2D 00 30 00
0030  30 00 30 00 30 00 2D 00 30 00 30 00 30 00 30 00
0040  2D 00 30 00 30 00 30 00 30 00 30 00 30 00 30 00
0050  30 00 30 00 30 00 30 00 31 00 7D 00)");
inline const QByteArray CreateReply = Dump("0000  04 DB 00 00 08 00 00 00 09 00 00 00 00 00 00 00");
inline const QByteArray GetIDCall = Dump(R"(
0000  03 DA 00 00 1E 00 00 00 03 00 00 00 00 00 00 00
0010  08 00 00 00 07 00 00 00 43 00 6F 00 6E 00 6E 00
0020  65 00 63 00 74 00)");
inline const QByteArray GetIDReply = Dump(R"(
0000  03 DB 00 00 10 00 00 00 03 00 00 00 00 00 00 00
0010  03 00 00 00 01 00 00 00)");
inline const QByteArray InvokeCall = Dump(R"(
0000  02 DA 00 00 3E 00 00 00 03 00 00 00 00 00 00 00
0010  03 00 00 00 01 00 00 00 03 00 00 00 01 00 00 00
0020  0B 00 00 00 FF FF 03 00 00 00 02 00 00 00 03 00
0030  00 00 00 00 00 00 03 40 00 00 00 00 00 00 03 00
0040  00 00 05 00 00 00)");
inline const QByteArray InvokeReply = Dump(R"(
0000  02 DB 00 00 18 00 00 00 03 00 00 00 00 00 00 00
0010  03 40 00 00 07 00 00 00 03 00 00 00 00 00 00 00)");
inline const QByteArray FreeCall = Dump("0000  05 DA 00 00 08 00 00 00 03 00 00 00 00 00 00 00");
inline const QByteArray InvokeReplyWrapper = Dump(R"(
0000  02 DB 00 00 1C 00 00 00 03 00 00 00 00 00 00 00
0010  00 40 00 00 03 00 00 00 07 00 00 00 03 00 00 00
0020  00 00 00 00)");
inline const QByteArray BoomReply = Dump(R"(
0000  02 DB 00 00 2C 00 00 00 03 00 00 00 09 00 02 80
0010  03 00 00 00 05 40 00 80 08 00 00 00 04 00 00 00
0020  42 00 6F 00 6F 00 6D 00 03 40 00 00 00 00 00 00
0030  00 00 00 00)");

// The invoke call with X as an unassigned Variant (the wrapper with Empty).
inline QByteArray InvokeCallWrapper()
{
    QByteArray b = InvokeCall;
    // The four zero bytes that held the integer now read as the wrapped Empty, so the block keeps
    // its size and its header stays valid.
    b[0x36] = 0x00; // 03 40 00 00 -> 00 40 00 00
    return b;
}

// The invoke call aimed at DISPID 2.
inline QByteArray InvokeCallBoom()
{
    QByteArray b = InvokeCall;
    // Offset 0x14 is the value of the second integer, after the 8-byte header, the object index
    // and this integer's type.
    b[0x14] = 0x02;
    return b;
}

} // namespace WireExample
