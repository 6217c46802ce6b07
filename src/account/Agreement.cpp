/*
 * Shows an eight-page agreement as pictures. The constructor binds Agree to OK, Cancel to reject
 * and the arrow buttons to Turn, then opens page 1. Turn keeps page_ within 1..kPages and asks for
 * a repaint. paintEvent loads the current page's image from resources and draws it over the frame
 * control.
 */
#include "account/Agreement.h"

#include "common/PictureSteps.h"

#include <QPainter>

namespace {

WindowTemplate Template() {
    using K = ControlKind;
    return WindowTemplate{123,
                          QStringLiteral("Agreement"),
                          203,
                          264,
                          QStringLiteral("Microsoft Sans Serif"),
                          12,
                          {{Agreement::kAgree, K::DefaultButton, QStringLiteral("Agree"), 161, 5, 35, 14},
                           {Agreement::kCancel, K::PushButton, QStringLiteral("Cancel"), 7, 5, 35, 14},
                           {Agreement::kPrevious, K::PushButton, QStringLiteral("<"), 69, 7, 12, 11},
                           {Agreement::kCounter, K::CentredStatic, QString(), 82, 9, 40, 8},
                           {Agreement::kNext, K::PushButton, QStringLiteral(">"), 124, 7, 12, 11},
                           {Agreement::kPage, K::Frame, QString(), 7, 21, 189, 236}}};
}

}  // namespace

Agreement::Agreement(Interaction& interaction) : TemplateDialog(Template(), interaction) {
    OnCommand(kAgree, [this] { accept(); });
    OnCommand(kCancel, [this] { reject(); });
    OnCommand(kNext, [this] { Turn(page_ + 1); });
    OnCommand(kPrevious, [this] { Turn(page_ - 1); });
    Turn(1);
}

void Agreement::Turn(int page) {
    // Out-of-range requests are ignored, so '<' on page 1 and '>' on page 8 do nothing rather than
    // wrapping around.
    if (page < 1 || page > kPages) return;
    page_ = page;
    // The total after the slash is fixed text, not kPages; for example, page 3 shows "3/8".
    SetControlText(kCounter, QStringLiteral("%1/8").arg(page_));
    update();
}

void Agreement::paintEvent(QPaintEvent* event) {
    TemplateDialog::paintEvent(event);
    // Loaded for each paint and stretched over the frame without smoothing.
    const QRect frame = Control(kPage)->geometry();
    // The resource name follows page_, so page 3 loads ":/agreement/page3.png".
    const QImage page(QStringLiteral(":/agreement/page%1.png").arg(page_));
    QPainter painter(this);
    DrawStretched(painter, frame, page);
}
