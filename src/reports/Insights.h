#pragma once

#include "app/TabPage.h"

#include <array>
#include <ctime>

// The "Insights" page: one day's steps, distance and kilocalories against
// people like the user, and the user's best and average day.
class Insights final : public TabPage {
    Q_OBJECT
public:
    enum Id { kBack = 1000, kDate = 1148, kOn = 1001, kCalendar = 1056 };
    // The twelve values, in the order of the three requests' members.
    enum Value {
        kDaySteps,
        kDayDistance,
        kDayCalories,
        kPeerSteps,
        kPeerDistance,
        kPeerCalories,
        kBestSteps,
        kBestDistance,
        kBestCalories,
        kAverageSteps,
        kAverageDistance,
        kAverageCalories,
        kValues
    };

    Insights(AppContext& app, QWidget* parent);

    void FetchInsights();
    void ShowInsightsDate();
    void ReloadAfterUpload() override;
    void GoTo(std::time_t date);

    std::time_t Date() const { return date_; }
    int ValueOf(Value v) const { return values_[static_cast<std::size_t>(v)]; }
    float dpiScale = 1.0f;

protected:
    void Refresh() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // One request: its members into the values from `first` on, only when it
    // was accepted.
    void Take(const QString& path, std::initializer_list<const char*> members, Value first);

    std::time_t date_;
    std::array<int, kValues> values_{};
};
