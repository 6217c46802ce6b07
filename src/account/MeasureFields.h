#pragma once

#include "platform/WindowTemplate.h"

#include <vector>

class TemplateDialog;

// A person's three measures (weight, height, inseam length) in digit fields
// with their unit labels, and the "Metric" / "Imperial" choice that converts
// them, as the registration form and the personal details share them. The
// controls carry the same ids in both windows.
class MeasureFields {
public:
    enum Id {
        kMetric = 1018,
        kImperial = 1019,
        kWeight = 1015,
        kHeight = 1016,
        kLength = 1017,
        kWeightUnit = 1150,
        kHeightUnit = 1151,
        kLengthUnit = 1152
    };
    struct Metric {
        float weight, height, length;  // kilograms, centimetres, centimetres
    };

    // The choice (labelled "Unit" when `unitLabel`) and the three rows,
    // labels right-aligned at `labelX`, from `y` on; returns the y below them.
    static int AddRows(std::vector<ControlSpec>& controls, int labelX, int labelWidth, int fieldX, int y,
                       bool unitLabel);

    // Groups the two choices and selects "Metric"; the handlers are bound.
    explicit MeasureFields(TemplateDialog& dialog);

    // Shows metric values rounded to whole numbers, with their units.
    void Show(const Metric& values);
    // Only a change of system converts: each field is divided (to imperial)
    // or multiplied (to metric) by 0.45359 or 2.54, at least 1, rounded to a
    // whole number.
    void Switch(bool imperial);
    bool Imperial() const { return imperial_; }
    // The fields' values (leading number, 0 without one) in metric units,
    // converted in single precision when imperial is chosen.
    Metric Values() const;

private:
    void ShowUnits();

    TemplateDialog& dialog_;
    bool imperial_ = false;
};
