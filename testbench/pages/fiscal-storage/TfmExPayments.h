#pragma once

#include <array>
#include <cstdint>

#include "shared/BaseForm.h"

class QLineEdit;
class QPushButton;

// The payment sums 3 to 13 of a receipt closing that the receipt page has no
// fields for. Summ changes only in UpdateObject, all sums or none.
class TfmExPayments : public TBaseForm
{
    Q_OBJECT
public:
    static constexpr int First = 3;
    static constexpr int Last = 13;

    explicit TfmExPayments(QWidget *parent = nullptr);
    ~TfmExPayments() override;

    void LoadParams();
    void SaveParams();
    // Every field read as an amount; the first refused one raises its message
    // and leaves Summ as it was.
    void UpdateObject();

    QLineEdit *Field(int n) const { return FEdits[n]; }

    std::array<int64_t, Last + 1> Summ{}; // elements 3 to 13; amount x 10000
    QPushButton *btnOk;

private:
    void btnOkClick();

    std::array<QLineEdit *, Last + 1> FEdits{};
};

extern TfmExPayments *fmExPayments;
