#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>

// One item line of an open receipt, as the position operation took it.
// Amounts are in kopecks.
struct ReceiptItem
{
    QString name;
    int64_t price = 0;
    double quantity = 1;
    bool divisional = false; // quantity given as numerator / denominator
    int64_t numerator = 0;
    int64_t denominator = 0;
    int tax = 1;     // the driver's VAT line 1 to 12
    int method = 4;  // calculation method
    int subject = 1; // calculation subject
    int measure = 0;
    int department = 0;
    int64_t sum = 0;
    bool hasTaxSum = false;
    int64_t taxSum = 0;
    QByteArray tags; // tags bound to this item, as TLV
};

// The receipt the register has open: its kind, items and document tags.
struct EmulatedReceipt
{
    bool correction = false;
    int operationType = 1; // 1 income, 2 income return, 3 expense, 4 expense return
    int shiftMode = 2;     // the register's mode to go back to when it ends
    QList<ReceiptItem> items;
    QByteArray tags; // tags sent to the document, as TLV

    int64_t Total() const
    {
        int64_t total = 0;
        for (const ReceiptItem &item : items)
            total += item.sum;
        return total;
    }
};

// How a receipt was closed, in kopecks.
struct ReceiptClosing
{
    std::array<int64_t, 17> payments{}; // 1 to 16: cash, 2-13 electronic, 14 advance, 15 credit, 16 counter
    std::array<int64_t, 13> vat{};      // 1 to 12: the VAT sums of the driver's lines
    int vatCount = 6;                   // lines the closing version carries
    int64_t rounding = 0;
    int taxType = 1;
    int64_t total = 0; // after rounding
    int64_t change = 0;

    int64_t Electronic() const
    {
        int64_t sum = 0;
        for (int n = 2; n <= 13; ++n)
            sum += payments[n];
        return sum;
    }
};

// How a correction receipt was formed, in kopecks. The first version carries
// only the sum and the calculation sign.
struct CorrectionClosing
{
    int calculationSign = 1; // 1 income, 3 expense
    int correctionType = -1; // 0 own, 1 by order; -1 not sent
    int taxType = 0;         // 0 not sent
    int count = 1;           // sums the version carries
    std::array<int64_t, 19> summ{}; // 1 to 18
};

// The VAT rate code of the fiscal format for the driver's VAT line (1 to 12).
int VatRateCode(int taxLine);
