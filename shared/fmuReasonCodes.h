#pragma once

#include <QString>
#include <cstdint>

#include "shared/BaseForm.h"

class QCheckBox;
class QPushButton;
class QScrollArea;
class QWheelEvent;
class QWidget;

// One defined bit of the extended reason code with its text.
struct TReasonCode
{
    int Bit;
    const char *Text; // the Russian text, UTF-8
};

// The 23 defined bits (0..21 and 31) in table order.
constexpr int ReasonCodeCount = 23;
extern const TReasonCode ReasonCodes[ReasonCodeCount];

namespace fmuReasonCodes {
// Bit (Bit mod 32) of Value.
void SetBit(uint32_t &Value, uint32_t Bit);
bool TestBit(uint32_t Value, uint32_t Bit);
} // namespace fmuReasonCodes

// The check list of the reasons for changed registration data.
class TfmReasonCodes : public TBaseForm
{
    Q_OBJECT
public:
    // savedValues: the ticks are restored at creation and kept at destruction
    // in the test bench's settings (the wizard passes false).
    explicit TfmReasonCodes(QWidget *parent = nullptr, bool savedValues = true);
    ~TfmReasonCodes() override;

    uint32_t GetCode() const;
    void SetCode(uint32_t Value);
    QCheckBox *FindCheckBox(int Tag) const;

    void LoadParams();
    void SaveParams();
    void UpdateObject() {}

    // Shift moves the horizontal scroll bar, otherwise the vertical one, by
    // the wheel delta (a positive delta scrolls up).
    void FormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta);

    QScrollArea *scrlbx;
    QWidget *pnlBotton;
    QPushButton *btnOk;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A wheel turn anywhere on the form scrolls the list.
    void wheelEvent(QWheelEvent *event) override;

private:
    void btnOkClick();

    bool FSavedValues;
};

// The start-up instance of the test bench (owned by the application).
extern TfmReasonCodes *fmReasonCodes;
