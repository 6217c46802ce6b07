// The service's answers as the program reads them: the answer convention and
// the readers of the Daily, Weekly / Monthly, profile, activity and group
// answers, fed with whatever bytes the fuzzer makes.
#include "reports/DailyNumbers.h"
#include "reports/PeriodNumbers.h"
#include "service/ServiceAnswer.h"
#include "service/ServiceCall.h"
#include "service/UserProfile.h"
#include "social/ActivityClndr.h"
#include "social/Group.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto answer = ParseAnswer(bytes);
    if (answer) {
        (void)ReturnCode(*answer);
        (void)AnswerMessage(*answer);
        (void)RefusalReason(answer);
        DailyNumbers day;
        ReadDailyAnswer(*answer, day);
        for (int days : {7, 31}) {
            PeriodNumbers period(days);
            ReadPeriodAnswer(*answer, period);
        }
        (void)ProfileFromAnswer(answer);
        (void)GroupsFromAnswer(*answer);
    }
    if (const auto root = ParseJson(bytes); root && root->isArray()) (void)ActivitiesFromAnswer(*root);
    return 0;
}
