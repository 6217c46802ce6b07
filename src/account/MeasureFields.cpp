/*
 * Lays out and drives the unit choice and three measure rows that two dialogs share. AddRows only
 * appends control specs to a template, so it runs before the dialog exists. The constructor must
 * run after the dialog has built those ids, because it looks the radios up. Every method walks
 * kRows, whose order (weight, height, length) matches Metric's fields and the unit label arrays,
 * and imperial_ records which system the fields show so Values can return metric.
 */
#include "account/MeasureFields.h"

#include "platform/TemplateDialog.h"
#include "service/FormEncoding.h"
#include "service/ServiceAnswer.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

namespace {

// Multiplying converts imperial to metric and dividing goes back: 80 kg shows as 80 / 0.45359 =
// 176.4, so 176 lb.
constexpr float kPoundsToKg = 0.45359f;
constexpr float kInchesToCm = 2.54f;

const struct {
    int field, unit;
    float toMetric;
    const char* label;
} kRows[] = {{MeasureFields::kWeight, MeasureFields::kWeightUnit, kPoundsToKg, "Weight"},
             {MeasureFields::kHeight, MeasureFields::kHeightUnit, kInchesToCm, "Height"},
             {MeasureFields::kLength, MeasureFields::kLengthUnit, kInchesToCm, "Inseam Length"}};

}  // namespace

int MeasureFields::AddRows(std::vector<ControlSpec>& c, int labelX, int labelWidth, int fieldX, int y, bool unitLabel) {
    using K = ControlKind;
    // The +2 lowers each 8-unit label so it sits level with the 12-unit field beside it. Rows are
    // 15 apart, so Personal's call from y 44 puts the choice at 44 and the rows at 59, 74 and 89,
    // and returns 104.
    if (unitLabel) c.push_back({-1, K::RightStatic, QStringLiteral("Unit"), labelX, y + 2, labelWidth, 8});
    c.push_back({kMetric, K::Radio, QStringLiteral("Metric"), fieldX, y, 40, 12});
    c.push_back({kImperial, K::Radio, QStringLiteral("Imperial"), fieldX + 44, y, 50, 12});
    y += 15;
    for (const auto& row : kRows) {
        c.push_back({-1, K::RightStatic, QString::fromLatin1(row.label), labelX, y + 2, labelWidth, 8});
        c.push_back({row.field, K::DigitsEdit, QString(), fieldX, y, 40, 12});
        c.push_back({row.unit, K::Static, QString(), fieldX + 44, y + 2, 20, 8});
        y += 15;
    }
    return y;
}

MeasureFields::MeasureFields(TemplateDialog& dialog) : dialog_(dialog) {
    auto* group = new QButtonGroup(&dialog);
    group->addButton(dialog.ControlAs<QRadioButton>(kMetric));
    group->addButton(dialog.ControlAs<QRadioButton>(kImperial));
    dialog.ControlAs<QRadioButton>(kMetric)->setChecked(true);
    ShowUnits();
    dialog.OnCommand(kMetric, [this] { Switch(false); });
    dialog.OnCommand(kImperial, [this] { Switch(true); });
}

void MeasureFields::Show(const Metric& values) {
    const float shown[] = {values.weight, values.height, values.length};
    for (int i = 0; i < 3; ++i) dialog_.SetControlText(kRows[i].field, WholeNumberText(shown[i]));
}

void MeasureFields::Switch(bool imperial) {
    if (imperial == imperial_) return;
    imperial_ = imperial;
    // Rounded at each switch, so going back and forth can move a value by one.
    for (const auto& row : kRows) {
        // An empty field reads as 0 and, like any result under 1, is lifted to 1. Height 70 cm
        // becomes 27.56 in, shown as 28, and switching back gives 71.12, shown as 71.
        const float value = LeadingFloat(dialog_.ControlText(row.field));
        dialog_.SetControlText(row.field,
                               WholeNumberText(std::max(imperial ? value / row.toMetric : value * row.toMetric, 1.0f)));
    }
    ShowUnits();
}

MeasureFields::Metric MeasureFields::Values() const {
    float values[3];
    for (int i = 0; i < 3; ++i) {
        values[i] = LeadingFloat(dialog_.ControlText(kRows[i].field));
        // Not rounded: 176 lb returns 79.83 kg.
        if (imperial_) values[i] *= kRows[i].toMetric;
    }
    return {values[0], values[1], values[2]};
}

void MeasureFields::ShowUnits() {
    const char* const metric[] = {"Kg", "cm", "cm"};
    const char* const imperial[] = {"lb", "in", "in"};
    for (int i = 0; i < 3; ++i)
        dialog_.SetControlText(kRows[i].unit, QString::fromLatin1(imperial_ ? imperial[i] : metric[i]));
}
