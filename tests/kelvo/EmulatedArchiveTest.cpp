/*
 * Reads documents back from a filled emulated storage through the driver, once as archive items
 * and once as the TLV blocks of a registration. FillStorage comes first in both tests, since the
 * numbers asked for refer to the documents it makes.
 */
#include <gtest/gtest.h>

#include "kelvo/Kelvo.h"
#include "kelvo/emulator/EmulatedRegister.h"
#include "shared/CodePages.h"
#include "support/kelvo/FilledStorage.h"
#include "support/kelvo/KelvoEnv.h"

namespace {

class EmulatedArchiveTest : public KelvoEnvTest
{
protected:
    TKelvo drv;
};

TEST_F(EmulatedArchiveTest, ItemsNeedABegunReadAndAStoredDocument)
{
    FillStorage(*Register(), drv, 3);
    drv.DocumentNumber = 1;
    EXPECT_EQ(drv.FNReadArchiveItem(), 2);
    EXPECT_EQ(drv.FNSaveArchive(), 2);
    ASSERT_EQ(drv.FNBeginReadArchive(), 0);
    EXPECT_EQ(drv.FNReadArchiveItem(), 0);
    // Three documents are stored, so number 4 gives 8 even though a read has begun.
    drv.DocumentNumber = 4;
    EXPECT_EQ(drv.FNReadArchiveItem(), 8);
    drv.FileName = QString();
    EXPECT_NE(drv.FNSaveArchive(), 0);
}

TEST_F(EmulatedArchiveTest, WholeRegistrationReadsInBlocks)
{
    FillStorage(*Register(), drv, 2);
    QByteArray stored;
    Register()->WithFiscalStorage([&](EmulatedFiscalStorage &fs) { stored = fs.Document(1)->tlv; });
    drv.DocumentNumber = 1;
    drv.RegistrationNumber = 1;
    drv.TagNumber = 65535;
    drv.RequestDocumentType = 1;
    ASSERT_EQ(drv.FNRequestRegistrationTLV(), 0);
    QByteArray blocks;
    while (drv.FNReadFiscalDocumentTLV() == 0)
        blocks += TextToAnsi(drv.TLVData);
    // The stored bytes open with the document's own tag and length, four bytes that the blocks
    // leave out.
    EXPECT_EQ(blocks.toHex(), stored.mid(4).toHex());
    drv.RegistrationNumber = 5;
    EXPECT_EQ(drv.FNRequestRegistrationTLV(), 8);
}

} // namespace
