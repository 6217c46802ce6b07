/*
 * Checks the QMessageBox that MakeMessageBox builds from a request of text, caption, icon, buttons
 * and default button: its title, the icon it maps to, plain-text rendering, the button count, and
 * which button Enter and Escape choose.
 */
#include "platform/Interaction.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace {

TEST(Interaction, TheBoxAPersonSees) {
    using I = Interaction;
    const auto warning = MakeMessageBox({QStringLiteral("<b>Wrong</b> password"), QStringLiteral("Warning"),
                                         I::Icon::Warning, I::Buttons::OkCancel, I::Button::Cancel});
    EXPECT_EQ(warning->windowTitle(), QStringLiteral("Warning"));
    EXPECT_EQ(warning->icon(), QMessageBox::Warning);
    EXPECT_EQ(warning->textFormat(), Qt::PlainText);  // a service's text shows its characters
    // The label named qt_msgbox_label shows the text, so its format is checked as well as the
    // box's; the markup in the text must appear as characters.
    EXPECT_EQ(warning->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->textFormat(), Qt::PlainText);
    ASSERT_EQ(warning->buttons().size(), 2);
    EXPECT_EQ(warning->defaultButton(), warning->button(QMessageBox::Cancel));
    EXPECT_EQ(warning->escapeButton(), warning->button(QMessageBox::Cancel));

    const auto error =
        MakeMessageBox({QStringLiteral("x"), QStringLiteral("Error"), I::Icon::Error, I::Buttons::Ok, I::Button::Ok});
    EXPECT_EQ(error->icon(), QMessageBox::Critical);
    ASSERT_EQ(error->buttons().size(), 1);
    EXPECT_EQ(error->defaultButton(), error->button(QMessageBox::Ok));
}

}  // namespace
