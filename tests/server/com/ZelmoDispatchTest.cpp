// Calls through the dispatch table, as a transport makes them.
#include <gtest/gtest.h>

#include "platform/Exceptions.h"
#include "server/com/Zelmo.h"
#include "server/com/ZelmoLib.h"

using namespace ZelmoDispatch;

namespace {

// Records what reached the members; FileVersion fails.
class TRecorder : public IZelmo
{
public:
    // The arguments are kept in declaration order, so a test comparing args with {p, b, t} proves
    // that Invoke turned the caller's reversed list round. Return values differ from member to
    // member here (11, 12), so a result shows which one ran.
    int OpenPort(int p, int b, int t) override { args = {p, b, t}; return 11; }
    int ClosePort() override { return 12; }
    QString SendData(int timeout, const QString &tx, int &code) override
    {
        args = {timeout, tx};
        // The out value travels through the reference, apart from the returned string. Invoke has
        // to copy it back into the caller's list.
        code = 0x4F;
        return "fc4f";
    }
    QString FileVersion() override { throw Exception("версия недоступна"); }
    QString ResultDescription() override { return "text"; }
    int OpenCheck(int p, int pwd) override { args = {p, pwd}; return 0; }
    int CloseCheck(int p) override { args = {p}; return 0; }
    int Connect(int pid, const QString &app, const QString &comp) override
    {
        args = {pid, app, comp};
        return 0;
    }
    QString GetComputerName() override { return "HOST"; }
    int ResultCode() override { return -18; }
    int LockPort(int p) override { args = {p}; return 0; }
    int UnlockPort() override { return 0; }
    int AdminUnlockPort(int p) override { args = {p}; return 0; }
    int AdminUnlockPorts() override { return 0; }
    int ProtocolType() override { return protocol; }
    void SetProtocolType(int v) override { protocol = v; }
    QString RawAnswer() override { return "ra"; }
    QString RawTxData() override { return "rt"; }

    QVariantList args;
    int protocol = 0;
};

// Both flags together, as a caller sends them when it can't tell a method from a property read.
// One matching flag is enough: OpenPort is a method and still accepts this value.
constexpr uint16_t Call = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

} // namespace

TEST(ZelmoDispatch, NamesAndNumbers)
{
    struct Case { const char *name; int dispid; };
    // Eighteen rows for seventeen members: the last row repeats SendData in another letter case,
    // so the lookup must ignore case.
    const Case cases[] = {
        {"OpenPort", 1}, {"ClosePort", 2}, {"ResultCode", 3}, {"LockPort", 4},
        {"SendData", 5}, {"UnlockPort", 6}, {"FileVersion", 7}, {"ResultDescription", 8},
        {"AdminUnlockPort", 9}, {"AdminUnlockPorts", 10}, {"OpenCheck", 13}, {"CloseCheck", 14},
        {"Connect", 15}, {"GetComputerName", 21}, {"ProtocolType", 201}, {"RawAnswer", 202},
        {"RawTxData", 203}, {"sendDATA", 5},
    };
    for (const Case &c : cases) {
        // Cleared for each row, so a number left from the previous name can't satisfy the check.
        int id = 0;
        EXPECT_EQ(GetIDOfName(c.name, id), S_OK) << c.name;
        EXPECT_EQ(id, c.dispid) << c.name;
    }
    int id = 0;
    EXPECT_EQ(GetIDOfName("Disconnect", id), DISP_E_UNKNOWNNAME);
    // Fails when a member is added to the table, as a reminder to give it a row above.
    EXPECT_EQ(Members().size(), 17u);
}

TEST(ZelmoDispatch, ArgumentsArriveInSourceOrderConverted)
{
    TRecorder obj;
    QVariant result;
    // IDispatch order: the last argument first.
    QVariantList args{QVariant("  100 "), QVariant(6.5), QVariant(short(3))};
    ASSERT_EQ(Invoke(obj, 1, Call, args, {}, &result, nullptr), S_OK);
    EXPECT_EQ(obj.args, (QVariantList{3, 6, 100})); // 6.5 rounds to even
    EXPECT_EQ(result, QVariant(11));

    // Reversed again: true is the pid and becomes -1, the automation value of true as an integer,
    // while the number 42 is the computer name and becomes the text "42".
    QVariantList connect{QVariant(42), QVariant("shop.exe"), QVariant(true)};
    ASSERT_EQ(Invoke(obj, 15, DISPATCH_METHOD, connect, {}, &result, nullptr), S_OK);
    EXPECT_EQ(obj.args, (QVariantList{-1, "shop.exe", "42"}));
}

TEST(ZelmoDispatch, SendDataFillsItsOutArgument)
{
    TRecorder obj;
    QVariant result;
    // The out argument is SendData's last parameter, so it sits at index 0. The list must be a
    // variable, because Invoke writes into it.
    QVariantList args{QVariant(0), QVariant("FC"), QVariant(5000)};
    ASSERT_EQ(Invoke(obj, 5, Call, args, {}, &result, nullptr), S_OK);
    EXPECT_EQ(obj.args, (QVariantList{5000, "FC"}));
    EXPECT_EQ(result, QVariant("fc4f"));
    EXPECT_EQ(args[0], QVariant(0x4F));
}

TEST(ZelmoDispatch, PropertyReadAndWrite)
{
    TRecorder obj;
    QVariant result;
    QVariantList none;
    QVariantList value{QVariant(2)};
    // A property write passes its value as an argument named DISPID_PROPERTYPUT and has no result,
    // hence the null pointer.
    ASSERT_EQ(Invoke(obj, 201, DISPATCH_PROPERTYPUT, value, {DISPID_PROPERTYPUT}, nullptr, nullptr), S_OK);
    ASSERT_EQ(Invoke(obj, 201, DISPATCH_PROPERTYGET, none, {}, &result, nullptr), S_OK);
    EXPECT_EQ(result, QVariant(2));
    // Read-only properties refuse a write.
    EXPECT_EQ(Invoke(obj, 3, DISPATCH_PROPERTYPUT, value, {DISPID_PROPERTYPUT}, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    ASSERT_EQ(Invoke(obj, 3, DISPATCH_PROPERTYGET, none, {}, &result, nullptr), S_OK);
    EXPECT_EQ(result, QVariant(-18));
}

TEST(ZelmoDispatch, BadCalls)
{
    TRecorder obj;
    QVariant result;
    QVariantList none;
    QVariantList one{QVariant(1)};
    EXPECT_EQ(Invoke(obj, 99, Call, none, {}, &result, nullptr), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Invoke(obj, 1, Call, one, {}, &result, nullptr), DISP_E_BADPARAMCOUNT);
    // ClosePort is a method, so a pure property read doesn't find it, although its number exists.
    EXPECT_EQ(Invoke(obj, 2, DISPATCH_PROPERTYGET, none, {}, &result, nullptr), DISP_E_MEMBERNOTFOUND);
    // LockPort takes one argument and gets one, so only the name given to it can cause the
    // refusal.
    EXPECT_EQ(Invoke(obj, 4, Call, one, {7}, &result, nullptr), DISP_E_NONAMEDARGS);

    int argErr = -1;
    // argErr is an index into the reversed list, not a parameter position: "x" is meant for t, the
    // last parameter, and is reported as 0.
    QVariantList bad{QVariant("x"), QVariant(2), QVariant(1)};
    EXPECT_EQ(Invoke(obj, 1, Call, bad, {}, &result, nullptr, &argErr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argErr, 0);
    // 1 << 40 is a number but doesn't fit a 32-bit int, so the error is overflow and not type
    // mismatch. It stands for p, the first parameter, which is index 2.
    QVariantList big{QVariant(1), QVariant(1), QVariant(qlonglong(1) << 40)};
    EXPECT_EQ(Invoke(obj, 1, Call, big, {}, &result, nullptr, &argErr), DISP_E_OVERFLOW);
    EXPECT_EQ(argErr, 2);
}

TEST(ZelmoDispatch, ExceptionBecomesTheCallsError)
{
    TRecorder obj;
    QVariant result;
    QVariantList none;
    TExcepInfo info;
    // The C++ exception must not leave Invoke. It comes back as a return code, with the text and a
    // failure scode in info.
    EXPECT_EQ(Invoke(obj, 7, DISPATCH_PROPERTYGET, none, {}, &result, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.Description, "версия недоступна");
    EXPECT_NE(info.scode, S_OK);
}

TEST(ZelmoDispatch, RealObjectEndToEnd)
{
    TZelmo z;
    QVariant result;
    QVariantList connect{QVariant("COMP"), QVariant("app"), QVariant(77)};
    ASSERT_EQ(Invoke(z, 15, Call, connect, {}, &result, nullptr), S_OK);
    EXPECT_EQ(z.AppPID(), 77u);
    // An empty variant is accepted in the out position and comes back as the integer 0. "ZZ" is
    // not hex, yet no format error appears, since the missing port is noticed first.
    QVariantList send{QVariant(), QVariant("ZZ"), QVariant(100)};
    ASSERT_EQ(Invoke(z, 5, Call, send, {}, &result, nullptr), S_OK);
    EXPECT_EQ(result, QVariant(QString()));
    EXPECT_EQ(send[0], QVariant(0)); // no port yet
}
