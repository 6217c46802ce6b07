/*
 * Tests the dialog-template layer: the base units measured from each template font, through which
 * template units become pixels, and a TemplateDialog built from a WindowTemplate and a
 * ScriptedInteraction. The dialog tests cover labels that name their edits, described picture
 * buttons that show where the focus is, and list columns widened by the display scale.
 */
#include "platform/WindowTemplate.h"

#include "platform/Interaction.h"
#include "platform/TemplateDialog.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

// Every window's size and every control's place follow from these units.
TEST(WindowTemplate, DialogBaseUnitsOfTheTemplateFonts) {
    // Each case holds a font family, a point size, and the base units in pixels expected across
    // and down.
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
    // Worked: 436 × 9 / 4 = 981 and 256 × 19 / 8 = 608, so each template unit is a quarter of the
    // base unit across and an eighth down.
    EXPECT_EQ(twelve.X(436), 981);  // a page's width
    EXPECT_EQ(twelve.Y(256), 608);
}

// What the keyboard and a screen reader get: labels name their edits, a
// picture button says what it does and shows where the focus is.
TEST(TemplateDialog, NamedFieldsAndAFocusMarkOnPictureButtons) {
    using K = ControlKind;
    ScriptedInteraction ui;
    TemplateDialog dialog(WindowTemplate{100,
                                         QStringLiteral("Test"),
                                         160,
                                         80,
                                         QStringLiteral("Microsoft Sans Serif"),
                                         12,
                                         {{-1, K::RightStatic, QStringLiteral("Email"), 4, 6, 40, 8},
                                          {1, K::Edit, QString(), 48, 4, 80, 12},
                                          {2, K::Static, QStringLiteral("kg"), 130, 6, 20, 8},
                                          {3, K::ImageButton, QStringLiteral(":/calendar.png"), 48, 24, 17, 16},
                                          {4, K::PushButton, QStringLiteral("OK"), 48, 50, 50, 14}}},
                          ui);
    // The right-aligned label just before the edit gives the edit its accessible name and is made
    // its buddy.
    EXPECT_EQ(dialog.Control(1)->accessibleName(), QStringLiteral("Email"));
    const auto labels = dialog.findChildren<QLabel*>();
    const auto email = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Email"; });
    ASSERT_NE(email, labels.end());
    EXPECT_EQ((*email)->buddy(), dialog.Control(1));
    EXPECT_EQ(dialog.ControlAs<QLabel>(2)->buddy(), nullptr);  // a text after an edit names nothing

    dialog.SetColumnWidths(1, {50}, 1.25f);  // not a list: nothing happens

    dialog.Describe(3, QStringLiteral("Pick a date"));
    EXPECT_EQ(dialog.Control(3)->toolTip(), QStringLiteral("Pick a date"));
    EXPECT_EQ(dialog.Control(3)->accessibleName(), QStringLiteral("Pick a date"));

    dialog.show();
    // The window must be active before focus and the Tab key can move between controls.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.Control(1)->setFocus();
    const QImage unfocused = dialog.Control(3)->grab().toImage();
    // Tab goes from the edit past the static text to the picture button; the second grab differing
    // from the first shows that a focus mark is painted.
    QTest::keyClick(dialog.Control(1), Qt::Key_Tab);
    ASSERT_TRUE(dialog.Control(3)->hasFocus());
    EXPECT_NE(dialog.Control(3)->grab().toImage(), unfocused);
}

TEST(TemplateDialog, ListColumnsFromTheDisplayScale) {
    ScriptedInteraction ui;
    TemplateDialog dialog(WindowTemplate{101,
                                         QStringLiteral("Test"),
                                         200,
                                         200,
                                         QStringLiteral("Microsoft Sans Serif"),
                                         12,
                                         {{1, ControlKind::ListView, QString(), 4, 4, 190, 190}}},
                          ui);
    // Widths scale by 1.25: 50 becomes 62.5, shown as 62, and 180 becomes 225.
    dialog.SetColumnWidths(1, {50, 180, 50}, 1.25f);  // a 120-dpi display
    auto* list = dialog.ControlAs<QTableWidget>(1);
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->columnWidth(0), 62);
    EXPECT_EQ(list->columnWidth(1), 225);
    EXPECT_EQ(list->columnWidth(2), 62);
    EXPECT_EQ(list->iconSize(), QSize(48, 48));
}

}  // namespace
