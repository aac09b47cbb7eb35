/*
 * Fills a register's storage with a predictable run of documents by driving the driver: a
 * registration, then repeated shifts, with one re-registration after the first. Each document
 * method sets the register's clock, fills the driver's properties, runs the command and, only on
 * code 0, records what it made. The record list also steers the run, since its size gives the next
 * number, varies the sums and decides when to stop. The first failing command ends the filling.
 */
#include "support/kelvo/FilledStorage.h"

#include <gtest/gtest.h>

#include <functional>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/EmulatedRegister.h"

namespace {

Currency Money(int64_t kopecks)
{
    // Raw values count ten-thousandths, so 2599 kopecks become 259900, that is 25.99.
    return Currency::FromRaw(kopecks * 100);
}

class Filler
{
public:
    Filler(EmulatedRegister &reg, TKelvo &drv, const QDateTime &start) : Reg(reg), Drv(drv), Clock(start) {}

    bool Run(int count)
    {
        // The registration is made whatever count is, so even a count of 0 yields one document.
        if (!Step(Registration(false)))
            return false;
        // One shift's documents in order; the filling stops wherever count is reached.
        const std::function<int()> shift[] = {
            [this] { return OpenShift(); }, [this] { return Receipt(1); }, [this] { return Receipt(2); },
            [this] { return Receipt(3); },  [this] { return Receipt(4); }, [this] { return Correction(); },
            [this] { return CloseShift(); },
        };
        bool reregistered = false;
        while (Documents.size() < count) {
            for (const std::function<int()> &document : shift) {
                if (Documents.size() >= count)
                    break;
                if (!Step(document()))
                    return false;
            }
            // Reached with documents still to make only after a full pass, when the shift is
            // closed. With count 10: registration is 1, the shift 2 to 8, the re-registration 9,
            // and a new shift opens as 10.
            if (!reregistered && Documents.size() < count) {
                if (!Step(Registration(true)))
                    return false;
                reregistered = true;
            }
        }
        return true;
    }

    QList<FilledDocument> Documents;

private:
    // Each document gets its own minute on the register's clock.
    bool Step(int code)
    {
        // The document is made before this body runs, as its code is the argument. The first one
        // therefore carries the start time itself, and the third is 120 seconds later.
        Clock = Clock.addSecs(60);
        EXPECT_EQ(code, 0) << "filling the storage, document " << Documents.size() + 1;
        return code == 0;
    }

    // The returned reference holds only until the next append, so callers fill in the extra fields
    // at once.
    FilledDocument &Add(int type)
    {
        FilledDocument d;
        d.number = int(Documents.size()) + 1;
        d.type = type;
        d.session = Session;
        d.dateTime = Clock;
        Documents.append(d);
        return Documents.last();
    }

    void Tick() { Reg.SetClock(Clock, true); }

    int Registration(bool change)
    {
        Tick();
        Drv.INN = QStringLiteral("7700000000");
        Drv.KKTRegistrationNumber = QStringLiteral("0000000001000001");
        Drv.TaxType = 1;
        Drv.WorkMode = 0;
        Drv.RegistrationReasonCode = 4;
        const int code = change ? Drv.FNBuildReregistrationReport() : Drv.FNBuildRegistrationReport();
        if (code == 0)
            Add(change ? 11 : 1);
        return code;
    }

    int OpenShift()
    {
        Tick();
        const int code = Drv.OpenSession();
        if (code == 0) {
            // Raised before Add, so the opening document already belongs to the new shift. The
            // registration has session 0, and the re-registration keeps the number of the shift
            // just closed.
            ++Session;
            Add(2);
        }
        return code;
    }

    int CloseShift()
    {
        Tick();
        const int code = Drv.PrintReportWithCleaning();
        if (code == 0)
            Add(5);
        return code;
    }

    // kind in the format's coding: 1 income, 2 its return, 3 expense, 4 its return.
    int Receipt(int kind)
    {
        Tick();
        // Opening a receipt uses another coding than its lines: kinds 1, 2, 3, 4 open as 0, 2, 1,
        // 3. Index 0 is only a filler. CheckType is therefore set again to kind before each
        // operation.
        static const int openingTypes[] = {0, 0, 2, 1, 3};
        Drv.CheckType = openingTypes[kind];
        if (const int code = Drv.OpenCheck())
            return code;
        const int n = int(Documents.size()) + 1;
        // The first price depends on the number this receipt will get, from 10050 to 10800
        // kopecks. Document 3 has 10050 + 3 * 125 = 10425, and with two items at 2599 its total is
        // 15623.
        const int64_t prices[] = {10050 + (n % 7) * 125, 2599};
        int64_t total = 0;
        for (int i = 0; i < 2; ++i) {
            Drv.CheckType = kind;
            Drv.StringForPrinting = QStringLiteral("Товар %1").arg(i + 1);
            Drv.Price = Money(prices[i]);
            Drv.Quantity = double(i + 1);
            Drv.Summ1Enabled = false;
            Drv.TaxValueEnabled = false;
            Drv.Tax1 = 1;
            Drv.PaymentTypeSign = 4;
            Drv.PaymentItemSign = 1;
            Drv.MeasureUnit = 0;
            Drv.Department = 1;
            if (const int code = Drv.FNOperation())
                return code;
            total += prices[i] * (i + 1);
        }
        // Cash for incomes, the rest without cash: the drawer never runs short.
        Drv.Summ1 = Money(kind == 1 ? total : 0);
        Drv.Summ2 = Money(kind == 1 ? 0 : total);
        // The remaining payment and tax sums are cleared, so the payment consists only of Summ1
        // and Summ2, which together equal the total.
        const Currency zero;
        Drv.Summ3 = zero, Drv.Summ4 = zero, Drv.Summ5 = zero, Drv.Summ6 = zero, Drv.Summ7 = zero;
        Drv.Summ8 = zero, Drv.Summ9 = zero, Drv.Summ10 = zero, Drv.Summ11 = zero, Drv.Summ12 = zero;
        Drv.Summ13 = zero, Drv.Summ14 = zero, Drv.Summ15 = zero, Drv.Summ16 = zero;
        Drv.TaxValue1 = zero, Drv.TaxValue2 = zero, Drv.TaxValue3 = zero;
        Drv.TaxValue4 = zero, Drv.TaxValue5 = zero, Drv.TaxValue6 = zero;
        Drv.RoundingSumm = 0;
        Drv.TaxType = 1;
        const int code = Drv.FNCloseCheckEx();
        if (code == 0) {
            // Recorded only after the receipt has closed; one that fails midway leaves no entry.
            FilledDocument &d = Add(3);
            d.operationType = kind;
            d.kopecks = total;
        }
        return code;
    }

    int Correction()
    {
        Tick();
        // The sum grows with the position: in the first shift six documents precede the
        // correction, giving 5060 kopecks.
        const int64_t total = 5000 + int64_t(Documents.size()) * 10;
        Drv.Summ1 = Money(total);
        Drv.CheckType = 1;
        const int code = Drv.FNBuildCorrectionReceipt();
        if (code == 0) {
            FilledDocument &d = Add(31);
            d.operationType = 1;
            d.kopecks = total;
        }
        return code;
    }

    EmulatedRegister &Reg;
    TKelvo &Drv;
    QDateTime Clock;
    int Session = 0;
};

} // namespace

QList<FilledDocument> FillStorage(EmulatedRegister &reg, TKelvo &drv, int count, const QDateTime &start)
{
    Filler filler(reg, drv, start);
    // The outcome is not passed on: a failure shows as a failed test expectation and as a list
    // shorter than count.
    filler.Run(count);
    return filler.Documents;
}
