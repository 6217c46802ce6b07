#include "platform/WindowTemplate.h"

#include <gtest/gtest.h>

namespace {

// Every window's size and every control's place follow from these units.
TEST(WindowTemplate, DialogBaseUnitsOfTheTemplateFonts) {
    const struct {
        const char* family;
        int points;
        int cx, cy;
    } cases[] = {
        {"MS Shell Dlg", 8, 6, 13},          {"Microsoft Sans Serif", 8, 6, 13}, {"Microsoft Sans Serif", 10, 8, 15},
        {"Microsoft Sans Serif", 12, 9, 19}, {"MS Shell Dlg", 12, 9, 19},
    };
    for (const auto& c : cases) {
        const DialogBaseUnits units = BaseUnits(TemplateFont(QString::fromLatin1(c.family), c.points));
        EXPECT_EQ(units.cx, c.cx) << c.family << " " << c.points;
        EXPECT_EQ(units.cy, c.cy) << c.family << " " << c.points;
    }
    const DialogBaseUnits twelve{9, 19};
    EXPECT_EQ(twelve.X(436), 981);  // a page's width
    EXPECT_EQ(twelve.Y(256), 608);
}

}  // namespace
