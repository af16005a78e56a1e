#include "ui/DecimalSpinEdit.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QLocale>

namespace zevo {
namespace {

// The number of a text, with a point or a comma before the decimals; nothing for any other text.
std::optional<double> ParseDecimal(QString text) {
    text = text.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

} // namespace

DecimalSpinEdit::DecimalSpinEdit(QWidget* parent) : QDoubleSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State DecimalSpinEdit::validate(QString& input, int& /*pos*/) const {
    const std::optional<double> value = ParseDecimal(input);
    // The text that fixup made of an unreadable one is no new number typed.
    if (value && input != fixedText_) {
        unreadable_.reset();
    }
    if (value && *value >= minimum() && *value <= maximum()) {
        return QValidator::Acceptable;
    }
    // Anything may be typed; fixup turns it into a value of the range when editing finishes.
    return QValidator::Intermediate;
}

void DecimalSpinEdit::fixup(QString& input) const {
    const bool unreadable = !ParseDecimal(input);
    if (unreadable) {
        unreadable_ = input.trimmed();
    }
    input = textFromValue(ReadValue(input));
    if (unreadable) {
        fixedText_ = input;
    }
}

double DecimalSpinEdit::valueFromText(const QString& text) const {
    return ReadValue(text);
}

std::optional<QString> DecimalSpinEdit::TakeUnreadableText() {
    const QString text = cleanText().trimmed();
    std::optional<QString> taken = ParseDecimal(text) ? std::exchange(unreadable_, std::nullopt) : text;
    unreadable_.reset();
    return taken;
}

void DecimalSpinEdit::stepBy(int steps) {
    unreadable_.reset();
    QDoubleSpinBox::stepBy(steps);
}

double DecimalSpinEdit::ReadValue(const QString& text) const {
    const double value = ParseDecimal(text).value_or(UnreadableValue);
    return std::clamp(value, minimum(), maximum());
}

} // namespace zevo
