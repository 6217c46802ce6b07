#include "service/HttpTransport.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <cstdlib>

// One QApplication for the whole test binary, on the offscreen platform.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    HttpTransport::GlobalInit();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
