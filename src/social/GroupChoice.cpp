/*
 * Reads the groups a user owns and has joined from the service, fills a combo box with them, and
 * maps the box's selection back to e-mails to invite. The box order is placeholder, owned groups,
 * then joined groups. MergeChosenGroup decodes indexes in that same order, so both calls must be
 * given the same GroupChoices.
 */
#include "social/GroupChoice.h"

#include "service/ServiceAnswer.h"
#include "service/ServiceApi.h"
#include "service/ServiceCall.h"
#include "social/SocialText.h"

#include <QComboBox>

GroupChoices ReadGroupChoices(const HttpTransport& transport, const QString& email) {
    GroupChoices groups;
    const auto answer = Ask(transport, ServiceRequest::Get(ServiceApi::GroupQueryPath(email)));
    // A failed or refused answer yields two empty lists.
    if (!IsAccepted(answer)) return groups;
    // Each answer key is paired with the list it fills; a key that is missing or not an array
    // leaves its list empty.
    for (const auto& [key, into] : {std::pair{"group", &groups.own}, std::pair{"member", &groups.joined}}) {
        const Json::Value& list = (*answer)[key];
        if (!list.isArray()) continue;
        for (const Json::Value& g : list)
            into->push_back({MemberText(g, "name"), MemberText(g, "email"), MemberText(g, "member")});
    }
    return groups;
}

void FillGroupBox(QComboBox& box, const GroupChoices& groups) {
    box.clear();
    box.addItem(QStringLiteral("[None selected]"));
    for (const auto* list : {&groups.own, &groups.joined})
        for (const GroupChoice& g : *list) box.addItem(g.name);
    box.setCurrentIndex(0);
}

void MergeChosenGroup(QString& invited, const GroupChoices& groups, int boxIndex, const QString& self) {
    // Index 0 is the placeholder. For example, with 2 owned groups, box index 3 gives chosen 2,
    // which falls past the owned list and maps to joined[0].
    const int chosen = boxIndex - 1;
    if (chosen < 0) return;
    const auto own = static_cast<int>(groups.own.size());
    if (chosen < own) {
        MergeInvitees(invited, groups.own[static_cast<std::size_t>(chosen)].member, self);
        return;
    }
    const auto joined = static_cast<std::size_t>(chosen - own);
    // An index past both lists merges nothing.
    if (joined >= groups.joined.size()) return;
    MergeInvitees(invited, groups.joined[joined].email, self);
    MergeInvitees(invited, groups.joined[joined].member, self);
}
