// The block codec and the interpreter, without sockets: the worked example
// byte for byte, the encodings a stock peer expects, and the payloads that
// must end a connection.
#include <gtest/gtest.h>

#include "server/com/DataBlock.h"
#include "server/com/DataBlockInterpreter.h"
#include "server/com/WireExampleClass.h"

using namespace DataBlock;

namespace {

// Drops the header, as the interpreter takes the signature and the payload separately.
QByteArray Payload(const QByteArray &block)
{
    return block.mid(HeaderSize);
}

// Goes through ParseHeader with a 1 MiB cap, so a reply with a malformed header throws and fails
// the test.
uint32_t Sig(const QByteArray &block)
{
    return ParseHeader(block.constData(), 1 << 20).Signature;
}

QByteArray Interpret(TDataBlockInterpreter &in, const QByteArray &block)
{
    return in.Interpret(Sig(block), Payload(block));
}

// Takes ints because a braced list of char would not accept values such as 0xFF without a cast.
QByteArray Bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// Checks that the reply is an error block before reading its text. A mismatch is recorded, but the
// text is still read and returned.
QString ErrorText(const QByteArray &reply)
{
    EXPECT_EQ(Sig(reply), ResultSig | asError);
    TBlockReader r(Payload(reply));
    return r.GetStr();
}

} // namespace

TEST(WireFormatTest, WorkedExampleByteForByte)
{
    // One interpreter serves the whole conversation, since the object made by the first call must
    // live until the free.
    TDataBlockInterpreter in({WireExample::Class()});
    EXPECT_EQ(Interpret(in, WireExample::CreateCall), WireExample::CreateReply);
    EXPECT_EQ(Interpret(in, WireExample::GetIDCall), WireExample::GetIDReply);
    EXPECT_EQ(Interpret(in, WireExample::InvokeCall), WireExample::InvokeReply);
    EXPECT_EQ(Interpret(in, WireExample::InvokeCallWrapper()), WireExample::InvokeReplyWrapper);
    EXPECT_EQ(Interpret(in, WireExample::InvokeCallBoom()), WireExample::BoomReply);
    // Checked just before the free, so the drop to 0 can only come from that call.
    EXPECT_EQ(WireExample::Alive, 1);
    EXPECT_TRUE(Interpret(in, WireExample::FreeCall).isEmpty()); // never answered
    EXPECT_EQ(WireExample::Alive, 0);
}

TEST(WireFormatTest, EncodingsOfTheStockPeer)
{
    TBlockWriter w;
    w.PutStr(QStringLiteral("Connect"));
    // Type 8, then the count of 7 characters rather than bytes, then two bytes for each UTF-16
    // unit.
    EXPECT_EQ(w.Data(), Bytes({8, 0, 0, 0, 7, 0, 0, 0, 'C', 0, 'o', 0, 'n', 0, 'n', 0, 'e', 0, 'c', 0, 't', 0}));

    // A byte array 01 02 03, bounds 0..2.
    TWireVariant bytes;
    bytes.Tag = VT_ARRAY | VT_UI1;
    bytes.Lower = {0};
    bytes.Upper = {2};
    bytes.Raw = Bytes({1, 2, 3});
    TBlockWriter wb;
    wb.Put(bytes);
    // Reads as type 0x2011, one dimension, lower bound 0, upper bound 2, byte count 3, then the
    // data. The count must agree with the bounds: 2 - 0 + 1 = 3.
    const QByteArray expected = Bytes({0x11, 0x20, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3});
    EXPECT_EQ(wb.Data(), expected);
    TBlockReader rb(expected);
    // Decodes the expected bytes rather than the writer's output, so the reader is tested on its
    // own.
    EXPECT_EQ(rb.Get(), bytes);
    rb.ExpectEnd();

    // The server list: an empty element-wise array goes as NULL.
    TDataBlockInterpreter two({ZelmoClass(), WireExample::Class()});
    // The names come back in the order the classes were given, so the first is Zelmo's.
    const QByteArray reply = two.Interpret(CallSig | asGetAppServers, {});
    TBlockReader rs(Payload(reply));
    const TWireVariant list = rs.Get();
    EXPECT_EQ(list.Tag, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(list.Items.size(), 2);
    EXPECT_EQ(list.Items[0].Str, QStringLiteral("ZelmoLib.Zelmo"));
    TBlockWriter wn;
    wn.Put(TWireVariant::StrArray({}));
    EXPECT_EQ(wn.Data(), Bytes({1, 0, 0, 0}));

    // Text with a surrogate pair and an embedded zero survives.
    const QString text = QStringLiteral("Порт\u0000") + QString::fromUcs4(U"\U0001F600");
    TBlockWriter wt;
    wt.PutStr(text);
    TBlockReader rt(wt.Data());
    EXPECT_EQ(rt.GetStr(), text);

    // Never int64 on the wire: a large integer result goes as a double.
    EXPECT_EQ(WireConvert::FromVariant(QVariant(qlonglong(1) << 40)).Tag, uint32_t(VT_R8));
}

// Payloads that do not decode, each on its own: the reader refuses them.
TEST(WireFormatTest, ReaderRefusesMalformedValues)
{
    // Each entry breaks one rule. In the raw count case bounds 0..2 need three bytes but two are
    // announced. In the huge case bounds 0..0x7FFFFFFF mean 2^31 elements, one more than a signed
    // 32-bit count can hold, with no data behind them.
    struct Case
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"string length negative", Bytes({8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"string longer than payload", Bytes({8, 0, 0, 0, 3, 0, 0, 0, 'a', 0})},
        {"unknown flag bits", Bytes({3, 0x80, 0, 0, 1, 0, 0, 0})},
        {"VT_UNKNOWN", Bytes({0x0D, 0, 0, 0})},
        {"type above UI4 and I8", Bytes({0x15, 0, 0, 0, 0, 0, 0, 0})},
        {"by-ref null", Bytes({1, 0x40, 0, 0})},
        {"by-ref dispatch", Bytes({9, 0x40, 0, 0, 0, 0, 0, 0})},
        {"VT_VARIANT alone", Bytes({0x0C, 0, 0, 0})},
        {"short scalar", Bytes({3, 0, 0, 0, 1, 0})},
        {"array with 0 dimensions", Bytes({0x11, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"array with 9 dimensions", Bytes({0x11, 0x20, 0, 0, 9, 0, 0, 0})},
        {"upper below lower - 1", Bytes({0x11, 0x20, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0})},
        {"raw byte count wrong", Bytes({0x11, 0x20, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 2})},
        {"huge element count", Bytes({0x0C, 0x20, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"element of another type", Bytes({8, 0x20, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0})},
        {"array of empties", Bytes({0, 0x20, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const Case &c : cases) {
        TBlockReader r(c.bytes);
        // The text names the failing entry, as all of them share this line.
        EXPECT_THROW(r.Get(), EDataBlockError) << c.what;
    }

    // Nests by-ref wrappers two levels beyond MaxDepth and ends them with a proper Empty value.
    // The bytes are otherwise well formed, so only the depth limit can refuse them. Without it,
    // the sender would decide how deep the reader goes.
    QByteArray deep;
    for (int i = 0; i < MaxDepth + 2; ++i)
        deep += Bytes({0, 0x40, 0, 0});
    deep += Bytes({0, 0, 0, 0});
    TBlockReader rd(deep);
    EXPECT_THROW(rd.Get(), EDataBlockError);

    // Headers: bad signature, negative length, above the cap.
    EXPECT_THROW(ParseHeader(Bytes({2, 0xDC, 0, 0, 0, 0, 0, 0}).constData(), 100), EDataBlockError);
    EXPECT_THROW(ParseHeader(Bytes({2, 0xDA, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}).constData(), 100), EDataBlockError);
    // The cap is inclusive: with a cap of 100, a length of 101 is refused and the 100 on the next
    // line passes.
    EXPECT_THROW(ParseHeader(Bytes({2, 0xDA, 0, 0, 101, 0, 0, 0}).constData(), 100), EDataBlockError);
    EXPECT_NO_THROW(ParseHeader(Bytes({2, 0xDA, 0x12, 0x34, 100, 0, 0, 0}).constData(), 100)); // high bits ignored
}

// What ends the connection (an exception) and what only gets an error reply.
TEST(WireFormatTest, InterpreterFailuresAndRefusals)
{
    TDataBlockInterpreter in({ZelmoClass(), WireExample::Class()});

    // Payloads that do not decode exactly, and blocks that are no calls.
    EXPECT_THROW(in.Interpret(CallSig | asCreateObject, Payload(WireExample::CreateCall) + "x"), EDataBlockError);
    // The type of an integer without its value, so the payload ends too early.
    EXPECT_THROW(in.Interpret(CallSig | asFreeObject, Bytes({3, 0, 0, 0})), EDataBlockError);
    // This call takes no arguments, so even a single byte is one too many.
    EXPECT_THROW(in.Interpret(CallSig | asGetAppServers, Bytes({0})), EDataBlockError);
    EXPECT_THROW(in.Interpret(CallSig | asError, {}), EDataBlockError);
    EXPECT_THROW(in.Interpret(ResultSig | asInvoke, {}), EDataBlockError);
    // Announces a million arguments and supplies none. No object exists yet, but the result is an
    // exception and not an "Invalid object index" reply, so the bad payload is noticed first.
    TBlockWriter manyArgs;
    for (int v : {0, 1, 1})
        manyArgs.PutI4(v);
    manyArgs.PutBool(true);
    manyArgs.PutI4(1000000);
    manyArgs.PutI4(0);
    EXPECT_THROW(in.Interpret(CallSig | asInvoke, manyArgs.Data()), EDataBlockError);

    // Refusals: the connection goes on.
    auto create = [&](const QString &name) {
        TBlockWriter w;
        w.PutStr(name);
        return in.Interpret(CallSig | asCreateObject, w.Data());
    };
    const QString other = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
    EXPECT_EQ(ErrorText(create(other)), QStringLiteral("Object not available: ") + other);
    EXPECT_EQ(ErrorText(create(QStringLiteral("Other.Server"))), QStringLiteral("Object not available: Other.Server"));
    // A name in braces is taken as a class identifier, so a malformed one gets a different message
    // from an unknown name.
    EXPECT_TRUE(ErrorText(create(QStringLiteral("{not-a-guid}"))).startsWith(QStringLiteral("Invalid class string")));
    // An action that is recognised but not supported is answered with an error, unlike the blocks
    // above that end the connection.
    EXPECT_EQ(ErrorText(in.Interpret(CallSig | asGetGUID, {})), QStringLiteral("Invalid action (17)"));
    TBlockWriter getId;
    getId.PutI4(5);
    getId.PutStr(QStringLiteral("Connect"));
    EXPECT_EQ(ErrorText(in.Interpret(CallSig | asGetID, getId.Data())), QStringLiteral("Invalid object index (5)"));

    // Slots: lowest free first, the top slot freed too.
    EXPECT_EQ(create(QString::fromLatin1(WireExample::ClassID)), WireExample::CreateReply);
    const QByteArray second = create(QStringLiteral("example.server")); // ProgIDs ignore case
    TBlockReader r(Payload(second));
    EXPECT_EQ(r.Get(), TWireVariant::Disp(1));
    TBlockWriter free1;
    free1.PutI4(1);
    in.Interpret(CallSig | asFreeObject, free1.Data());
    EXPECT_EQ(in.ObjectCount(), 1);
    TBlockReader r2(Payload(create(QString::fromLatin1(WireExample::ClassID))));
    // The new object gets index 1 again, because the freed slot is reused before a higher one is
    // taken.
    EXPECT_EQ(r2.Get(), TWireVariant::Disp(1));
    TBlockWriter free9;
    free9.PutI4(9); // unknown: ignored
    EXPECT_TRUE(in.Interpret(CallSig | asFreeObject, free9.Data()).isEmpty());
    // Both objects are still there, so freeing the unknown index touched neither.
    EXPECT_EQ(in.ObjectCount(), 2);
}

// A call on the server's own class: unknown names and the typed out argument.
TEST(WireFormatTest, ZelmoThroughTheInterpreter)
{
    // Declared outside the inner block because the interpreter keeps using it until destroyed, and
    // the last check reads it after that.
    TObjectCounter counter;
    {
        TDataBlockInterpreter in({ZelmoClass()}, &counter);
        TBlockWriter c;
        c.PutStr(QString::fromLatin1(ZelmoLib::CLSID_Zelmo).toLower()); // identifiers ignore case
        // The reply holds only the object index and nothing about the class, so the example's
        // bytes fit here too.
        EXPECT_EQ(in.Interpret(CallSig | asCreateObject, c.Data()), WireExample::CreateReply);
        EXPECT_EQ(counter.Count(), 1);

        TBlockWriter g;
        g.PutI4(0);
        g.PutStr(QStringLiteral("NoSuchMember"));
        TBlockReader gr(Payload(in.Interpret(CallSig | asGetID, g.Data())));
        // The code for an unknown name. ExpectEnd then checks that no identifier follows it.
        EXPECT_EQ(uint32_t(gr.GetInt()), 0x80020006u);
        gr.ExpectEnd();

        // SendData without a port: empty answer, code 0 in the typed out argument.
        TBlockWriter i;
        // Object 0, then member 5, then the call flags, in the same layout as the worked invoke
        // call.
        for (int v : {0, 5, 1})
            i.PutI4(v);
        i.PutBool(true);
        i.PutI4(3);
        i.PutI4(0);
        // Starts at 99 so that the 0 read back must have been written by the call. Arguments
        // travel last first: the out code, the text, then the timeout.
        TWireVariant out = TWireVariant::I4(99);
        out.Tag |= VT_BYREF;
        i.Put(out);
        i.PutStr(QStringLiteral("FC"));
        i.PutI4(1000);
        TBlockReader ir(Payload(in.Interpret(CallSig | asInvoke, i.Data())));
        EXPECT_EQ(ir.GetInt(), 0);
        // The by-ref value comes between the status and the result, and it keeps its by-ref
        // integer type.
        const TWireVariant code = ir.Get();
        EXPECT_EQ(code.Tag, uint32_t(VT_BYREF | VT_I4));
        EXPECT_EQ(code.Int, 0);
        EXPECT_EQ(ir.GetStr(), QString());
        ir.ExpectEnd();
    }
    EXPECT_EQ(counter.Count(), 0); // the interpreter released its object
}
