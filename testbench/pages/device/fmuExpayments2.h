#pragma once

#include <array>
#include <cstdint>

#include "shared/BaseForm.h"

class QLineEdit;
class QPushButton;

// The amounts of the payment types 5 to 16; the edit of sum 16 is named
// edtSumm17 (the name of its saved value).
class TfmExPayments2 : public TBaseForm
{
    Q_OBJECT
public:
    static constexpr int First = 5;
    static constexpr int Last = 16;

    explicit TfmExPayments2(QWidget *parent = nullptr);
    ~TfmExPayments2() override;

    void LoadParams();
    void SaveParams();
    // All sums from the edits; the first refused one raises its message and
    // leaves Summ as it was.
    void UpdateObject();

    QLineEdit *Field(int n) const { return FEdits[n]; }

    std::array<int64_t, Last + 1> Summ{}; // elements 5 to 16; amount x 10000
    QPushButton *btnOk;

private:
    void btnOkClick();
    // At start-up a saved text that is no amount reads as 0.
    void ReadSavedSums();

    std::array<QLineEdit *, Last + 1> FEdits{};
};

extern TfmExPayments2 *fmExPayments2;
