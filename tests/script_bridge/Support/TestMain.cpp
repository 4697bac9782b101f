// The test programs' entry: a Qt application and the program's application object, as the
// program has them when script reaches its objects, with the unit's start-up step done.

#include "script_bridge/Automation.h"
#include "toolkit/Forms.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    TApplication application;
    Automation::InitializeUnit();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
