/*
 * Holds the registration data and carries it into the cash register. RegisterDevice first fills
 * the device tables, then opens a fiscal-storage document, adds tags and driver properties, and
 * builds the report. CashCore devices take several values in other tables or as tags, so the
 * device kind is determined first.
 */
#include "wizard/registration/RegParams.h"

#include "kelvo/Kelvo.h"
#include "wizard/registration/untDriver.h"

// 255 has every bit set, so ModeAutomatic and the other bit tests return true until a real value
// is assigned. The Set methods can only add bits, so building a mask has to start from 0.
// FirstTime, OFDEnabled, NewFN, the serials and ReasonCodesEx keep their values.
void TRegParams::Clear()
{
    INN.clear();
    RNM.clear();
    User.clear();
    Cashier.clear();
    Address.clear();
    TaxSystem = 255;
    Agent = 255;
    WorkMode = 255;
    WorkModeEx = 255;
    AutomatNumber.clear();
    ReasonCode = 255;
    FFD = 255;
    TaxOfficeURL.clear();
    SenderEmail.clear();
    PayPlace.clear();
    OFDName.clear();
    OFDUrl.clear();
    OFDINN.clear();
    OFDServer.clear();
    OFDPort = 0;
    CashierINN.clear();
}

void TRegParams::RegisterDevice()
{
    TKelvo &d = Driver();
    d.Timeout = 10000;
    const bool cashCore = IsCashCoreDevice();
    if (cashCore)
        WriteTableInt(10, 1, 32, 1);
    WriteFFDVersion(FFD);

    WriteTableStr(18, 1, 7, User);
    WriteTableStr(18, 1, 8, Cashier);
    WriteTableStr(18, 1, 9, Address);
    WriteTableStr(18, 1, 10, OFDName);
    WriteTableStr(18, 1, 11, OFDUrl);
    WriteTableStr(18, 1, 12, OFDINN);
    WriteTableStr(18, 1, 13, TaxOfficeURL);
    WriteTableStr(18, 1, 14, PayPlace);
    WriteTableStr(18, 1, 15, SenderEmail);

    // The two device kinds keep the extended mode and the automat number in different tables. For
    // FFD 2, Agent goes into a table here, while CashCore gets it as tag 1057 once the document is
    // open.
    if (!cashCore) {
        if (FFD == 2)
            WriteTableInt(18, 1, 16, Agent);
        WriteTableInt(18, 1, 21, WorkModeEx);
        if (ModeAutomatic())
            WriteTableStr(24, 1, 1, AutomatNumber);
    } else {
        WriteTableInt(13, 1, 21, WorkModeEx);
        if (ModeAutomatic())
            WriteTableStr(16, 1, 1, AutomatNumber);
    }

    if (OFDEnabled) {
        WriteTableStr(19, 1, 1, OFDServer);
        WriteTableInt(19, 1, 2, OFDPort);
    }
    if (FFD == 4) {
        WriteTableStr(19, 1, 5, ServerKM);
        WriteTableInt(19, 1, 6, PortKM);
    }

    // FirstTime wins over NewFN: first registration gives 0, a storage change 1, any other
    // re-registration 2.
    d.ReportTypeInt = FirstTime ? 0 : (NewFN ? 1 : 2);

    // From here a fiscal-storage document is open: a failure cancels it.
    try {
        BusyStep([&d] { return d.FNBeginRegistrationReport(); });
        if (!CashierINN.isEmpty())
            SendTagStr(1203, CashierINN);
        if (FFD == 2 && Agent != 0 && cashCore)
            SendTagByte(1057, Agent);
        if (!FirstTime && FFD > 2)
            WriteTableFieldInt(cashCore ? 13 : 18, 22, int(ReasonCodesEx));

        d.INN = INN;
        d.KKTRegistrationNumber = RNM;
        d.TaxType = int(TaxSystem);
        d.WorkMode = int(WorkMode);
        // A new fiscal storage forces reason 1, whatever ReasonCode holds.
        d.RegistrationReasonCode = NewFN ? 1 : ReasonCode;
        d.WaitForPrinting();

        // With NewFN set and FirstTime clear, CashCore builds a re-registration report and other
        // devices build a registration report.
        const bool reregistration = !FirstTime && (!NewFN || cashCore);
        if (reregistration)
            BusyStep([&d] { return d.FNBuildReregistrationReport(); });
        else
            BusyStep([&d] { return d.FNBuildRegistrationReport(); });
    } catch (...) {
        // The cancel's own result is not checked, so the caller gets the original error. Table
        // values written earlier stay in the device.
        d.FNCancelDocument();
        throw;
    }
}
