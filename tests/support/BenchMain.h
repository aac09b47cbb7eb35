#pragma once

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <type_traits>

#include "support/TestEnv.h"

// The main of a benchmark program whose runs must not touch the user's
// settings: HOME and the XDG folders in a temp folder, an application of type
// App (a GUI one offscreen unless a platform is chosen), then every
// registered benchmark. atEnd runs last, while the application still exists.
template <typename App>
int RunBenchmarksInTempHome(int argc, char **argv, const std::function<void()> &atEnd = {})
{
    if constexpr (std::is_base_of_v<QGuiApplication, App>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    TestEnv::redirectFolders(home.path());
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (atEnd)
        atEnd();
    return 0;
}
