#include <QCheckBox>
#include <QComboBox>
#include <gtest/gtest.h>

#include "PageFixture.h"
#include "testbench/pages/fiscal-storage/TfmFNKTN.h"
#include "testbench/pages/fiscal-storage/TfmFNKTN2.h"

namespace {

class FNKTNScreenshotTest : public FiscalPageTest
{
};

// The product-code page with a marking code chosen: every control enabled.
TEST_F(FNKTNScreenshotTest, ProductCodePageIsTidy)
{
    TfmFNKTN page;
    page.cbMarkingType->setCurrentIndex(4);
    page.resize(640, 360);
    page.show();
    SaveAndCheckLayout(page, {640, 360});
}

// The check page after a check with the fraction, its report filled.
TEST_F(FNKTNScreenshotTest, CheckPageIsTidy)
{
    TfmFNKTN2 page;
    page.cbItemStatus->setCurrentIndex(3);
    page.chkDivisionalQuantity->setChecked(true);
    page.chkOSUSign->setChecked(true);
    page.resize(900, 640);
    page.show();
    Click(Button(page, "btnFNCheckItemBarcode"));
    ASSERT_FALSE(page.memResult->toPlainText().isEmpty()) << "result " << Driver().ResultCode;
    SaveAndCheckLayout(page, {900, 640});
}

} // namespace
