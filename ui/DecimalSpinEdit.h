#pragma once

#include <QDoubleSpinBox>

namespace zevo {

// A spin field for a decimal number in which any text may be typed: when editing finishes, a value
// outside the range becomes the nearer limit and text that is no number counts as `UnreadableValue`.
// A point and a comma are both read as the decimal separator.
class DecimalSpinEdit final : public QDoubleSpinBox {
    Q_OBJECT

public:
    static constexpr double UnreadableValue = 1.0;

    explicit DecimalSpinEdit(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    double valueFromText(const QString& text) const override;

private:
    // The number the text stands for, limited to the range.
    double ReadValue(const QString& text) const;
};

} // namespace zevo
