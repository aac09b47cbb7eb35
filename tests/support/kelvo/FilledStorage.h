#pragma once

#include <QDateTime>
#include <QList>
#include <cstdint>

class EmulatedRegister;
class TKelvo;

// What the filling made of one document, as the storage's find reports it.
struct FilledDocument
{
    int number = 0;
    int type = 0;          // 1, 2, 3, 5, 11 or 31
    int operationType = 0; // receipts and corrections: 1 to 4
    int session = 0;       // of the shift the document belongs to
    int64_t kopecks = 0;   // receipts and corrections: the total
    QDateTime dateTime;    // the register's clock when it was made
};

// Fills a fresh register's fiscal storage through the driver with count
// documents: the registration, then shifts of an opening, receipts with two
// items of each of the four kinds, a correction receipt and a closing, with a
// change of registration after the first shift. The register's clock is
// frozen at start and moved on a minute per document. The last shift may stay
// open. Fails the running test on any non-zero result.
QList<FilledDocument> FillStorage(EmulatedRegister &reg, TKelvo &drv, int count,
                                  const QDateTime &start = QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
