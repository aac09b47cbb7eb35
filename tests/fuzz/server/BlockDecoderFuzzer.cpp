// The block decoder and the interpreter on arbitrary bytes: a stream of
// blocks as a connection would receive them, against an object that needs
// no device. Every block must end in a reply, no reply, or a clean refusal.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "server/com/DataBlock.h"
#include "server/com/DataBlockInterpreter.h"

namespace {

class TEcho : public IDispatchTarget
{
public:
    ZelmoDispatch::HRESULT GetIDOfName(const QString &Name, int &DispID) override
    {
        DispID = int(Name.size());
        return Name.isEmpty() ? ZelmoDispatch::DISP_E_UNKNOWNNAME : ZelmoDispatch::S_OK;
    }
    ZelmoDispatch::HRESULT Invoke(int DispID, uint16_t, QVariantList &Args, const QList<int> &, QVariant *Result,
                                  ZelmoDispatch::TExcepInfo *ExcepInfo) override
    {
        // Changes the by-ref values in several ways: numbers, texts, lists.
        for (qsizetype i = 0; i < Args.size(); ++i)
            if (DispID % 3 == 1)
                Args[i] = int(i);
            else if (DispID % 3 == 2)
                Args[i] = QStringLiteral("x");
        if (DispID == 7) {
            *ExcepInfo = {int32_t(0x80004005u), {}, QStringLiteral("fail")};
            return ZelmoDispatch::DISP_E_EXCEPTION;
        }
        if (Result)
            *Result = Args.isEmpty() ? QVariant() : QVariant(Args);
        return ZelmoDispatch::S_OK;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TDataBlockInterpreter interpreter(
        {{QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QStringLiteral("Example.Server"),
          [] { return std::make_unique<TEcho>(); }}});
    const char *p = reinterpret_cast<const char *>(data);
    size_t pos = 0;
    while (size - pos >= size_t(DataBlock::HeaderSize)) {
        try {
            const DataBlock::THeader h = DataBlock::ParseHeader(p + pos, 1 << 16);
            pos += DataBlock::HeaderSize;
            if (size_t(h.Length) > size - pos)
                return 0; // the connection would wait for the rest
            const QByteArray payload(p + pos, h.Length);
            pos += size_t(h.Length);
            const QByteArray reply = interpreter.Interpret(h.Signature, payload);
            if (!reply.isEmpty()) {
                // A reply is always a whole, valid result block.
                const DataBlock::THeader r = DataBlock::ParseHeader(reply.constData(), 1 << 30);
                if (!DataBlock::IsResult(r.Signature) || r.Length + DataBlock::HeaderSize != reply.size())
                    __builtin_trap();
                DataBlock::TBlockReader reader(reply.mid(DataBlock::HeaderSize));
                while (!reader.AtEnd())
                    reader.Get();
            }
        } catch (const DataBlock::EDataBlockError &) {
            return 0; // the connection ends here
        }
    }
    return 0;
}
