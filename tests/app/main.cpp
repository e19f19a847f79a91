// One guarded application object for every test in this executable, as the
// program has. Its error reports go to appBoxes(), so none blocks a test.
#include <gtest/gtest.h>

#include "guardedapplication.h"
#include "testapp.h"

RecordingBoxes& appBoxes() {
    static RecordingBoxes boxes;
    return boxes;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv, appBoxes());
    return RUN_ALL_TESTS();
}
