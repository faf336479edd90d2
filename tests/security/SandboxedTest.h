#pragma once
// A fresh sandbox home per test, with the log silenced and its capture cleared.

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "tests/support/TempDir.h"

class SandboxedTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::Log::setEcho(false);
        foundation::Log::clearCapture();
        ASSERT_TRUE(foundation::Sandbox::current().setHome(dir.path() + "/home"));
    }

    testsupport::TempDir dir;
};
