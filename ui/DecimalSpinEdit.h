#pragma once

#include <optional>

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

    void stepBy(int steps) override;

    // The text typed last when it was no number and so counts as UnreadableValue (still in the field,
    // or already turned into that value when editing finished); nothing once a number was typed or
    // stepped to since. Taking it forgets it.
    std::optional<QString> TakeUnreadableText();

private:
    // The number the text stands for, limited to the range.
    double ReadValue(const QString& text) const;

    mutable std::optional<QString> unreadable_;
    mutable QString fixedText_;
};

} // namespace zevo
