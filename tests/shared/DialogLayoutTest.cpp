/*
 * Builds the two shared dialogs and expects the layout check to find nothing at the size each has
 * when created.
 */
#include <gtest/gtest.h>

#include "shared/fmuAbout.h"
#include "shared/fmuReasonCodes.h"
#include "support/LayoutCheck.h"

namespace {

TEST(DialogLayoutTest, SharedDialogsPassTheLayoutCheck)
{
    TfmAbout about;
    EXPECT_EQ(LayoutCheck::PageFindings(&about, about.size()), QStringList());
    TfmReasonCodes codes(nullptr, false);
    EXPECT_EQ(LayoutCheck::PageFindings(&codes, codes.size()), QStringList());
}

} // namespace
