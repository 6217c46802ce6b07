#include "server/ServiceImpl.h"

#include "dayrecord/DayRecordFormat.h"

using namespace svc;

void ReferenceService::Impl::FigureRoutes() {
    // Figures.
    GetJson("/api/Daily4/", Endpoint(&Impl::Daily4));
    GetJson("/api/Weekly3/", Endpoint(&Impl::Weekly3));
    GetJson("/api/Monthly3/", Endpoint(&Impl::Monthly3));
    GetJson("/api/Daily3/", Endpoint(&Impl::Daily3));
    GetJson(R"(/api/r3lo(\d{4}-\d{2}-\d{2}))", Endpoint(&Impl::Comparison));
    GetJson(R"(/api/Record/(.+))", Endpoint(&Impl::Record));
}

Json::Value ReferenceService::Impl::Daily4(const FormFields& f, const httplib::Match&) {
    SqlConnection& db = Open();
    const std::string email = CallerEmail(f);
    RequireAccount(db, email);
    const Date date = RequireDate(f.Get("date"));
    const DayFigures d = Figures(db, email, date, BodyOf(db, email)).value_or(DayFigures{});
    Json::Value v = Ok();
    v["steps"] = d.steps;
    Json::Value hours(Json::arrayValue);
    for (int s : d.stepsPerHour) hours.append(s);
    v["stepsdetail"] = hours;
    v["distance"] = std::round(d.distance * 10) / 10;
    v["distancedetail"] = DoubleArray(d.distancePerHour.data(), d.distancePerHour.size());
    v["activityTime"] = d.activityTime;
    v["calorie"] = std::round(d.calorie * 10) / 10;
    std::string perType;
    for (double kcal : d.caloriePerType) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%.1f", perType.empty() ? "" : ",", kcal);
        perType += text;
    }
    v["calorie4type"] = perType;
    v["elevation"] = 0;
    v["floor"] = 0;
    auto goals = db.Query(
        "SELECT COALESCE(d.goal_step, u.goal_step), COALESCE(d.goal_distance, u.goal_distance) FROM users u "
        "LEFT JOIN days d ON d.user = u.sn AND d.date = ? WHERE u.email = ?",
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
    SqlConnection& db = Open();
    const std::string email = CallerEmail(f);
    RequireAccount(db, email);
    Date first = RequireDate(f.Get("date"));
    if (month) first = Date{first.year(), first.month(), std::chrono::day(1)};
    const Body body = BodyOf(db, email);
    Json::Value v = Ok();
    Json::Value steps(Json::arrayValue), distance(Json::arrayValue), calorie(Json::arrayValue),
        levels(Json::arrayValue);
    int totalSteps = 0, activity = 0, mvpa = 0;
    double totalDistance = 0, totalCalorie = 0;
    for (int i = 0; i < days; ++i) {
        const Date date = AddDays(first, i);
        DayFigures d;
        if (!month || date.month() == first.month()) d = Figures(db, email, date, body).value_or(DayFigures{});
        steps.append(d.steps);
        distance.append(std::round(d.distance * 10) / 10);
        calorie.append(std::round(d.calorie * 10) / 10);
        Json::Value day(Json::objectValue);
        PutLevels(day, d);
        levels.append(day);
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

Json::Value ReferenceService::Impl::Weekly3(const FormFields& f, const httplib::Match&) { return Period(f, 7, false); }

Json::Value ReferenceService::Impl::Monthly3(const FormFields& f, const httplib::Match&) { return Period(f, 31, true); }

Json::Value ReferenceService::Impl::Daily3(const FormFields& f, const httplib::Match&) {
    SqlConnection& db = Open();
    const std::string email = CallerEmail(f);
    RequireAccount(db, email);
    const DayFigures d = Figures(db, email, RequireDate(f.Get("date")), BodyOf(db, email)).value_or(DayFigures{});
    Json::Value v = Ok();
    v["steps"] = d.steps;
    v["distance"] = Whole(d.distance);
    v["calorie"] = Whole(d.calorie);
    return v;
}

Json::Value ReferenceService::Impl::Comparison(const FormFields&, const httplib::Match& m) {
    SqlConnection& db = Open();
    const Date date = RequireDate(m[1].str());
    auto q = db.Query(
        "SELECT u.email, u.height, u.weight FROM days d JOIN users u ON u.sn = d.user "
        "WHERE d.date = ?",
        {DateText(date)});
    int people = 0;
    double steps = 0, distance = 0, calorie = 0;
    while (q.Next()) {
        const auto d = Figures(db, q.Row().Text(0), date, Body{q.Row().Real(1), q.Row().Real(2)});
        if (!d) continue;
        ++people;
        steps += d->steps;
        distance += d->distance;
        calorie += d->calorie;
    }
    Json::Value v = Ok();
    v["steps"] = people ? Whole(steps / people) : 0;
    v["distance"] = people ? Whole(distance / people) : 0;
    v["calorie"] = people ? Whole(calorie / people) : 0;
    v["people"] = people;
    return v;
}

Json::Value ReferenceService::Impl::Record(const FormFields&, const httplib::Match& m) {
    SqlConnection& db = Open();
    const std::string email = Lower(m[1].str());
    RequireAccount(db, email);
    const Body body = BodyOf(db, email);
    auto q = db.Query("SELECT d.date FROM days d JOIN users u ON u.sn = d.user WHERE u.email = ?", {email});
    int days = 0;
    double best[3] = {0, 0, 0}, sum[3] = {0, 0, 0};
    while (q.Next()) {
        const auto d = Figures(db, email, *ParseDate(q.Row().Text(0)), body);
        if (!d) continue;
        const double values[3] = {static_cast<double>(d->steps), d->distance, d->calorie};
        ++days;
        for (int i = 0; i < 3; ++i) {
            best[i] = std::max(best[i], values[i]);
            sum[i] += values[i];
        }
    }
    Json::Value v = Ok();
    v["bestStep"] = Whole(best[0]);
    v["bestDis"] = Whole(best[1]);
    v["bestCal"] = Whole(best[2]);
    v["avgStep"] = days ? Whole(sum[0] / days) : 0;
    v["avgDis"] = days ? Whole(sum[1] / days) : 0;
    v["avgCal"] = days ? Whole(sum[2] / days) : 0;
    return v;
}
