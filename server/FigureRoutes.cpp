/*
 * Serves the activity figures as JSON: each handler opens the database, resolves the caller's
 * account and the date, then reads DayFigures either through Figures for one day or straight from
 * the day_figures table for ranges and aggregates. A day with no stored figures reads as all
 * zeros, so every handler still answers with its full set of fields. Weekly3 and Monthly3 share
 * Period. Comparison and Record take their key from the route's capture group instead of the form.
 */
#include "server/ServiceImpl.h"

#include "dayrecord/DayRecordFormat.h"

using namespace svc;

void ReferenceService::Impl::FigureRoutes() {
    // Figures.
    GetJson("/api/Daily4/", Endpoint(&Impl::Daily4));
    GetJson("/api/Weekly3/", Endpoint(&Impl::Weekly3));
    GetJson("/api/Monthly3/", Endpoint(&Impl::Monthly3));
    GetJson("/api/Daily3/", Endpoint(&Impl::Daily3));
    // The capture group holds the date, which Comparison reads as m[1]; Record's group holds an
    // account email the same way.
    GetJson(R"(/api/r3lo(\d{4}-\d{2}-\d{2}))", Endpoint(&Impl::Comparison));
    GetJson(R"(/api/Record/(.+))", Endpoint(&Impl::Record));
}

Json::Value ReferenceService::Impl::Daily4(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::string email = CallerEmail(f);
    const std::int64_t user = RequireAccount(db, email);
    const Date date = RequireDate(f.Get("date"));
    // A day without stored figures yields zeros rather than an error.
    const DayFigures d = Figures(db, user, date).value_or(DayFigures{});
    Json::Value v = Ok();
    v["steps"] = d.steps;
    Json::Value hours(Json::arrayValue);
    for (int s : d.stepsPerHour) hours.append(s);
    v["stepsdetail"] = hours;
    // Rounded to one decimal: 1234.56 metres becomes round(12345.6) / 10 = 1234.6.
    v["distance"] = std::round(d.distance * 10) / 10;
    v["distancedetail"] = DoubleArray(d.distancePerHour.data(), d.distancePerHour.size());
    v["activityTime"] = d.activityTime;
    v["calorie"] = std::round(d.calorie * 10) / 10;
    // The 24 per-type kilocalories go out as one comma-separated string with one decimal each,
    // such as "0.0,12.3,0.0,..."; a comma is written before every value but the first.
    std::string perType;
    for (double kcal : d.caloriePerType) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.1f", perType.empty() ? "" : ",", kcal);
        perType += text;
    }
    v["calorie4type"] = perType;
    v["elevation"] = 0;
    v["floor"] = 0;
    // The LEFT JOIN keeps the user's row when the date has no days row, and COALESCE then falls
    // back from the day's goals to the account's.
    auto goals = db.Query(
        "SELECT COALESCE(d.goal_step, u.goal_step), COALESCE(d.goal_distance, u.goal_distance) FROM users u "
        "LEFT JOIN days d ON d.\"user\" = u.sn AND d.date = ? WHERE u.email = ?",
        {DateText(date), email});
    goals.Next();
    v["goal_step"] = static_cast<Json::Int64>(goals.Row().Int(0));
    v["goal_distance"] = static_cast<Json::Int64>(goals.Row().Int(1));
    v["alert"] = d.alert;
    v["mvpa"] = d.mvpa;
    PutLevels(v, d);
    return v;
}

// The seven days from a date, or the month of a date (31 entries).
Json::Value ReferenceService::Impl::Period(const FormFields& f, int days, bool month) {
    auto db = Open();
    const std::int64_t user = RequireAccount(db, CallerEmail(f));
    Date first = RequireDate(f.Get("date"));
    // A month always starts on its first day, whatever day the request names.
    if (month) first = Date{first.year(), first.month(), std::chrono::day(1)};
    const Date last = AddDays(first, days - 1);
    // The stored figures of the period in one range query.
    std::map<std::string, DayFigures> stored;
    // One range query instead of one per day; rows whose blob FiguresFromBytes rejects are
    // dropped, so that day reads as zero.
    auto q = db.Query("SELECT date, figures FROM day_figures WHERE \"user\" = ? AND date BETWEEN ? AND ?",
                      {user, DateText(first), DateText(last)});
    while (q.Next())
        if (auto figures = FiguresFromBytes(q.Row().Blob(1))) stored.emplace(q.Row().Text(0), *figures);
    Json::Value v = Ok();
    Json::Value steps(Json::arrayValue), distance(Json::arrayValue), calorie(Json::arrayValue),
        levels(Json::arrayValue);
    int totalSteps = 0, activity = 0, mvpa = 0;
    double totalDistance = 0, totalCalorie = 0;
    for (int i = 0; i < days; ++i) {
        const Date date = AddDays(first, i);
        DayFigures d;
        // Monthly periods always have 31 entries; days past the month's end, such as entries 30
        // and 31 of a 29-day February, stay zero instead of taking the next month's figures.
        if (!month || date.month() == first.month())
            if (const auto it = stored.find(DateText(date)); it != stored.end()) d = it->second;
        steps.append(d.steps);
        distance.append(std::round(d.distance * 10) / 10);
        calorie.append(std::round(d.calorie * 10) / 10);
        Json::Value day(Json::objectValue);
        PutLevels(day, d);
        levels.append(day);
        // Totals add the unrounded values and are rounded once at the end, so they can differ
        // slightly from the sum of the rounded per-day entries.
        totalSteps += d.steps;
        totalDistance += d.distance;
        totalCalorie += d.calorie;
        activity += d.activityTime;
        mvpa += d.mvpa;
    }
    v["steps"] = totalSteps;
    v["stepsdetail"] = steps;
    v["distance"] = std::round(totalDistance * 10) / 10;
    v["distancedetail"] = distance;
    v["activityTime"] = activity;
    v["calorie"] = std::round(totalCalorie * 10) / 10;
    v["caloriedetail"] = calorie;
    v["mvpa"] = mvpa;
    v["mvpaArray"] = levels;
    return v;
}

// Seven days starting at the given date, not at a week boundary.
Json::Value ReferenceService::Impl::Weekly3(const FormFields& f, const httplib::Match&) { return Period(f, 7, false); }

Json::Value ReferenceService::Impl::Monthly3(const FormFields& f, const httplib::Match&) { return Period(f, 31, true); }

Json::Value ReferenceService::Impl::Daily3(const FormFields& f, const httplib::Match&) {
    auto db = Open();
    const std::int64_t user = RequireAccount(db, CallerEmail(f));
    const DayFigures d = Figures(db, user, RequireDate(f.Get("date"))).value_or(DayFigures{});
    Json::Value v = Ok();
    v["steps"] = d.steps;
    v["distance"] = Whole(d.distance);
    v["calorie"] = Whole(d.calorie);
    return v;
}

Json::Value ReferenceService::Impl::Comparison(const FormFields&, const httplib::Match& m) {
    auto db = Open();
    const Date date = RequireDate(m[1].str());
    // Averages over every account that has figures stored for that date; COALESCE turns the sums
    // of an empty date into 0.
    auto q = db.Query(
        "SELECT count(*), COALESCE(sum(steps), 0), COALESCE(sum(distance), 0), COALESCE(sum(calorie), 0) FROM "
        "day_figures WHERE date = ?",
        {DateText(date)});
    q.Next();
    const auto people = q.Row().Int(0);
    // With no one on that date the averages are 0, which avoids a division by zero.
    auto average = [&](int column) { return people ? Whole(q.Row().Real(column) / static_cast<double>(people)) : 0; };
    Json::Value v = Ok();
    v["steps"] = average(1);
    v["distance"] = average(2);
    v["calorie"] = average(3);
    v["people"] = static_cast<Json::Int64>(people);
    return v;
}

Json::Value ReferenceService::Impl::Record(const FormFields&, const httplib::Match& m) {
    auto db = Open();
    // The account is looked up by the lowercased email taken from the route.
    const std::int64_t user = RequireAccount(db, Lower(m[1].str()));
    // Bests are per-day maxima; averages are the per-day sums divided by the number of days stored
    // for this account.
    auto q = db.Query(
        "SELECT count(*), max(steps), max(distance), max(calorie), COALESCE(sum(steps), 0), COALESCE(sum(distance), "
        "0), COALESCE(sum(calorie), 0) "
        "FROM day_figures WHERE \"user\" = ?",
        {user});
    q.Next();
    const auto days = q.Row().Int(0);
    auto average = [&](int column) { return days ? Whole(q.Row().Real(column) / static_cast<double>(days)) : 0; };
    Json::Value v = Ok();
    v["bestStep"] = Whole(q.Row().Real(1));
    v["bestDis"] = Whole(q.Row().Real(2));
    v["bestCal"] = Whole(q.Row().Real(3));
    v["avgStep"] = average(4);
    v["avgDis"] = average(5);
    v["avgCal"] = average(6);
    return v;
}
