/*
 * Clears the saved settings key and resets the shared bench both before and after each test.
 */
#include "support/kelvo/KelvoEnv.h"

#include "platform/Registry.h"

void ResetKelvoEnvironment()
{
    TRegistry reg(TRegistry::HKEY_CURRENT_USER);
    reg.DeleteKey(QStringLiteral("\\SOFTWARE\\Kelvo"));
    Bench::Instance().Reset();
}

void KelvoEnvTest::SetUp()
{
    ResetKelvoEnvironment();
}

void KelvoEnvTest::TearDown()
{
    ResetKelvoEnvironment();
}
