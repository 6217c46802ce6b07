#pragma once

#include "common/DatedPage.h"

#include <array>

// The "Insights" page: one day's steps, distance and kilocalories against
// people like the user, and the user's best and average day.
class Insights final : public DatedPage {
    Q_OBJECT
public:
    enum Id { kBack = kPrevious, kDate = 1148, kOn = kNext };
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

    int ValueOf(Value v) const { return values_[static_cast<std::size_t>(v)]; }
    float DpiScale() const { return dpiScale_; }

protected:
    void FetchDate() override { FetchInsights(); }
    void ShowDate() override { ShowInsightsDate(); }
    void paintEvent(QPaintEvent* event) override;

private:
    // One request: its members into the values from `first` on, only when it
    // was accepted.
    void Take(const QString& path, std::initializer_list<const char*> members, Value first);

    std::array<int, kValues> values_{};
    float dpiScale_ = 1.0f;
};
