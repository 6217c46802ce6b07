#pragma once

#include "platform/TemplateDialog.h"

// The end-user agreement, eight pages, shown before an account is created:
// "Agree" ends it with OK, "Cancel" (or Escape) without.
class Agreement final : public TemplateDialog {
    Q_OBJECT
public:
    enum Id { kAgree = 1, kCancel = 2, kPrevious = 1001, kCounter = 1161, kNext = 1000, kPage = 1160 };
    static constexpr int kPages = 8;

    explicit Agreement(Interaction& interaction);

    int Page() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Turn(int page);

    int page_ = 1;
};
