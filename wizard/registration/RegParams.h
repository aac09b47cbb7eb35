#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

// The registration data that the wizard's pages collect and the customer
// files read and write; RegisterDevice writes it into the cash register.
struct TRegParams
{
    bool FirstTime = false;
    bool OFDEnabled = false;
    bool NewFN = false;
    QString INN;
    QString RNM;
    QString User;
    QString Cashier;
    QString Address;
    uint8_t TaxSystem = 255;
    uint8_t Agent = 255;
    uint8_t WorkMode = 255;
    uint8_t WorkModeEx = 255;
    QString AutomatNumber;
    int ReasonCode = 255;
    int FFD = 255;
    QString TaxOfficeURL;
    QString SenderEmail;
    QString PayPlace;
    QString OFDName;
    QString OFDUrl;
    QString OFDINN;
    QString OFDServer;
    int OFDPort = 0;
    QString CashierINN;
    QString BrennFactoryCode;
    int DocType = 0;
    bool PrinterInAutomat = false;
    QString FNSerial;
    QString KKTSerial;
    QDateTime DateTime;
    int DocNumber = 0;
    QString FiscalSign;
    QString VersionKKT;
    bool LotterySign = false;
    bool GameSign = false;
    bool ExciseSign = false;
    bool DeliveryTradeSign = false;
    bool PayTerminalSign = false;
    uint32_t ReasonCodesEx = 0;
    QString ServerKM;
    int PortKM = 0;

    // The data fields that each new task starts without.
    void Clear();

    // Writes the data into the device's tables and makes the fiscal storage
    // print the registration or re-registration report; raises on failure.
    void RegisterDevice();

    // Named bits of TaxSystem.
    bool TaxOSN() const { return Bit(TaxSystem, 0); }
    bool TaxUSNIncome() const { return Bit(TaxSystem, 1); }
    bool TaxUSNIncomeExpense() const { return Bit(TaxSystem, 2); }
    bool TaxENVD() const { return Bit(TaxSystem, 3); }
    bool TaxESHN() const { return Bit(TaxSystem, 4); }
    bool TaxPSN() const { return Bit(TaxSystem, 5); }
    void SetTaxOSN() { Set(TaxSystem, 0); }
    void SetTaxUSNIncome() { Set(TaxSystem, 1); }
    void SetTaxUSNIncomeExpense() { Set(TaxSystem, 2); }
    void SetTaxENVD() { Set(TaxSystem, 3); }
    void SetTaxESHN() { Set(TaxSystem, 4); }
    void SetTaxPSN() { Set(TaxSystem, 5); }

    // Named bits of WorkMode.
    bool ModeEncryption() const { return Bit(WorkMode, 0); }
    bool ModeAutonomous() const { return Bit(WorkMode, 1); }
    bool ModeAutomatic() const { return Bit(WorkMode, 2); }
    bool ModeServices() const { return Bit(WorkMode, 3); }
    bool ModeBSO() const { return Bit(WorkMode, 4); }
    bool ModeInternet() const { return Bit(WorkMode, 5); }
    void SetModeEncryption() { Set(WorkMode, 0); }
    void SetModeAutonomous() { Set(WorkMode, 1); }
    void SetModeAutomatic() { Set(WorkMode, 2); }
    void SetModeServices() { Set(WorkMode, 3); }
    void SetModeBSO() { Set(WorkMode, 4); }
    void SetModeInternet() { Set(WorkMode, 5); }

    // Named bits of Agent.
    void SetAgentBankPayAgent() { Set(Agent, 0); }
    void SetAgentBankPaySubagent() { Set(Agent, 1); }
    void SetAgentPayAgent() { Set(Agent, 2); }
    void SetAgentPaySubagent() { Set(Agent, 3); }

private:
    static bool Bit(uint8_t value, int bit) { return (value >> bit) & 1u; }
    static void Set(uint8_t &value, int bit) { value = uint8_t(value | (1u << bit)); }
};
