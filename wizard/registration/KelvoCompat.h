#pragma once

// Driver members the wizard uses that the stand-in's member table may not
// have yet. Each accessor uses the real member when TKelvo has it; until
// then a property keeps its value beside the instance and an operation
// answers "not supported" (or what a test hook scripts). Once the member
// table holds them all, this header reduces to plain forwarding.

#include <QString>
#include <functional>

#include "kelvo/Device.h"
#include "kelvo/Kelvo.h"

// Values of the members the instance lacks.
struct TKelvoShadow
{
    int ReportTypeInt = 0;
    QString INN;
    QString KKTRegistrationNumber;
    int TaxType = 0;
    int WorkMode = 0;
    int RegistrationReasonCode = 0;
    QString ECRSoftVersion;
    TDateTime Date = 0;
    TDateTime Time = 0;
    int MessageCount = 0;
    QString SerialNumber;
    int ProtocolType = 0;
    bool UseIPAddress = false;
    int TCPConnectionTimeout = 0;
};

TKelvoShadow &KelvoShadow(const TKelvo &k);
void ForgetKelvoShadow(const TKelvo &k);

// Tests: answers the operations the instance lacks (name, instance, its
// shadow values); empty restores "not supported".
using TMissingOpHook = std::function<int(const QString &Name, TKelvo &k, TKelvoShadow &Shadow)>;
void SetMissingOpHook(TMissingOpHook hook);
int MissingOperation(const char *Name, TKelvo &k);

namespace Drv {

#define WIZARD_KELVO_PROP(Name, Type)                                                \
    template <typename K>                                                            \
    Type Get_##Name(K &k)                                                            \
    {                                                                                \
        if constexpr (requires { k.Name.value(); })                                  \
            return k.Name.value();                                                   \
        else                                                                         \
            return KelvoShadow(k).Name;                                              \
    }                                                                                \
    template <typename K>                                                            \
    void Put_##Name(K &k, const Type &v)                                             \
    {                                                                                \
        if constexpr (requires { k.Name = v; })                                      \
            k.Name = v;                                                              \
        else                                                                         \
            KelvoShadow(k).Name = v;                                                 \
    }

#define WIZARD_KELVO_OP(Name)                                                        \
    template <typename K>                                                            \
    int Name(K &k)                                                                   \
    {                                                                                \
        if constexpr (requires { k.Name(); })                                        \
            return k.Name();                                                         \
        else                                                                         \
            return MissingOperation(#Name, k);                                       \
    }

WIZARD_KELVO_PROP(ReportTypeInt, int)
WIZARD_KELVO_PROP(INN, QString)
WIZARD_KELVO_PROP(KKTRegistrationNumber, QString)
WIZARD_KELVO_PROP(TaxType, int)
WIZARD_KELVO_PROP(WorkMode, int)
WIZARD_KELVO_PROP(RegistrationReasonCode, int)
WIZARD_KELVO_PROP(ECRSoftVersion, QString)
WIZARD_KELVO_PROP(Date, TDateTime)
WIZARD_KELVO_PROP(Time, TDateTime)
WIZARD_KELVO_PROP(MessageCount, int)
WIZARD_KELVO_PROP(SerialNumber, QString)
WIZARD_KELVO_PROP(ProtocolType, int)
WIZARD_KELVO_PROP(UseIPAddress, bool)
WIZARD_KELVO_PROP(TCPConnectionTimeout, int)

WIZARD_KELVO_OP(FNCancelDocument)
WIZARD_KELVO_OP(WaitForPrinting)
WIZARD_KELVO_OP(FNGetInfoExchangeStatus)
WIZARD_KELVO_OP(PrintReportWithCleaning)
WIZARD_KELVO_OP(SysAdminCancelCheck)
WIZARD_KELVO_OP(SetDate)
WIZARD_KELVO_OP(ConfirmDate)
WIZARD_KELVO_OP(SetTime)
WIZARD_KELVO_OP(ReadSerialNumber)
WIZARD_KELVO_OP(SetSerialNumber)

#undef WIZARD_KELVO_PROP
#undef WIZARD_KELVO_OP

} // namespace Drv
