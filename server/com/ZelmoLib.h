#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <vector>

// The server's automation interface and its dispatch table: what a transport
// needs to look up a member by name and call it with variant arguments.
namespace ZelmoLib {

inline constexpr const char *LibraryName = "ZelmoLib";
inline constexpr int VersionMajor = 1;
inline constexpr int VersionMinor = 3;
inline constexpr const char *LIBID_ZelmoLib = "{5C3E7A14-9B2D-4F61-A8E0-3D7B1C9F2A46}";
inline constexpr const char *IID_IZelmo = "{A91F2C6E-47D3-4B8A-9E15-62C0D8B3F7A1}";
inline constexpr const char *CLSID_Zelmo = "{E2B84D17-6A3C-4F95-B0D2-8C5A1E7F3B69}";
inline constexpr const char *ClassName = "Zelmo";
inline constexpr const char *ProgID = "ZelmoLib.Zelmo";

} // namespace ZelmoLib

// Every client connection is one object behind this interface. A transport
// thread calls it directly; an object belongs to the connection that made it.
class IZelmo
{
public:
    virtual ~IZelmo() = default;

    virtual int OpenPort(int PortNumber, int BaudRate, int Timeout) = 0;   // 1
    virtual int ClosePort() = 0;                                           // 2
    virtual QString SendData(int CmdTimeout, const QString &TxData, int &ResultCode) = 0; // 5
    virtual QString FileVersion() = 0;                                     // 7
    virtual QString ResultDescription() = 0;                               // 8
    virtual int OpenCheck(int PortNumber, int Password) = 0;               // 13
    virtual int CloseCheck(int PortNumber) = 0;                            // 14
    virtual int Connect(int AAppPID, const QString &AAppName, const QString &ACompName) = 0; // 15
    virtual QString GetComputerName() = 0;                                 // 21
    virtual int ResultCode() = 0;                                          // 3
    virtual int LockPort(int PortNumber) = 0;                              // 4
    virtual int UnlockPort() = 0;                                          // 6
    virtual int AdminUnlockPort(int PortNumber) = 0;                       // 9
    virtual int AdminUnlockPorts() = 0;                                    // 10
    virtual int ProtocolType() = 0;                                        // 201
    virtual void SetProtocolType(int Value) = 0;                           // 201
    virtual QString RawAnswer() = 0;                                       // 202
    virtual QString RawTxData() = 0;                                       // 203
};

// IDispatch-style calls on an IZelmo.
namespace ZelmoDispatch {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = HRESULT(0x80020007u);
inline constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = HRESULT(0x8002000Au);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000Eu);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);

inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;
inline constexpr int DISPID_PROPERTYPUT = -3;

enum class TMemberKind { Method, PropertyGet, PropertyGetPut };
enum class TArgType { Integer, Text, OutInteger };
enum class TResultType { Integer, Text };

struct TMemberInfo
{
    const char *Name;
    int DispID;
    TMemberKind Kind;
    std::vector<TArgType> Args; // in source order
    TResultType Result;
};

// The members of IZelmo in the order of the interface's slots.
const std::vector<TMemberInfo> &Members();
const TMemberInfo *MemberByDispID(int DispID);

// Name to DISPID, case-insensitive: S_OK or DISP_E_UNKNOWNNAME.
HRESULT GetIDOfName(const QString &Name, int &DispID);

struct TExcepInfo
{
    HRESULT scode = S_OK;
    QString Source;
    QString Description;
};

// One call. Args are in IDispatch order (the last source argument first);
// an out argument gets its final value in place. NamedArgs holds the named
// DISPIDs (DISPID_PROPERTYPUT for a property write). ArgErr, when given,
// receives the index in Args of an argument that failed to convert. An
// exception from the member gives DISP_E_EXCEPTION with its message.
HRESULT Invoke(IZelmo &Obj, int DispID, uint16_t Flags, QVariantList &Args,
               const QList<int> &NamedArgs, QVariant *Result, TExcepInfo *ExcepInfo,
               int *ArgErr = nullptr);

// Argument conversions as the automation layer does them.
HRESULT VariantToInt(const QVariant &Value, int &Out);
HRESULT VariantToText(const QVariant &Value, QString &Out);

} // namespace ZelmoDispatch
