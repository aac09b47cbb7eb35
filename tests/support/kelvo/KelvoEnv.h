#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "kelvo/emulator/Bench.h"

// Each test starts with the default bench (one fresh register at the default
// connection) and without saved settings of the stand-in.
void ResetKelvoEnvironment();

class KelvoEnvTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<EmulatedRegister> Register() const { return Bench::Instance().DefaultRegister(); }
};
