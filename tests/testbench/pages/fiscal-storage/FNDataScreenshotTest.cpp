/*
 * Fills the emulated storage with twelve documents, lists them on the page and checks its 760x520
 * layout.
 */
#include <gtest/gtest.h>

#include "FNDataFixture.h"
#include "support/kelvo/FilledStorage.h"

namespace {

TEST_F(FNDataTest, ScreenshotShowsEveryControlTidily)
{
    FillStorage(*Register(), Driver(), 12);
    TfmFNData page;
    page.resize(760, 520);
    page.show();
    ReadList(page, 1, 12);
    SaveAndCheckLayout(page, {760, 520});
}

} // namespace
