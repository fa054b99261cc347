#include "ui/common/TAplicacaoZEDA.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // CTest sets the platform; test discovery and hand runs get the same.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    zeda::TAplicacaoZEDA app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
