// Qt
#include <QApplication>

// std
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    // Test discovery runs the program outside the test environment, and there
    // may be no display at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
