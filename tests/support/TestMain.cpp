// Common main of the test executables: a QApplication on the offscreen
// platform, and every settings, data and runtime folder inside one temp
// folder of this process, so no test touches the user's files.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/TestEnv.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    home.setAutoRemove(true);
    TestEnv::redirectFolders(home.path());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
